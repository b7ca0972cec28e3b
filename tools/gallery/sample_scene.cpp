/*
 * Wires the gallery's widgets together through listeners. The screen component looks its widgets
 * up by path when it wakes, and its two count buttons go through SetCount, which keeps the text,
 * the slider and the ring in step. Cells hold only an index and hand pointer events to the board
 * above them; the board owns the trail and redraws from it after each change. A widget missing
 * from the scene is logged and its feature skipped.
 */
#include "gallery/sample_scene.h"

#include <algorithm>

#include "platform/engine/component_data.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/skeleton_animation.h"
#include "platform/engine/ui/slider.h"
#include "platform/engine/ui/text.h"

namespace dg {
namespace {

const Color kCell = Color::White();
const Color kVisited{0.42f, 0.85f, 1.0f, 1};

// Only a missing object is logged here; callers test the result before use, so a partial scene
// still runs.
template <class T>
T* On(GameObject& root, const char* path) {
  GameObject* o = root.Find(path);
  if (!o) {
    log::Error(std::string("sample: \"") + path + "\" is missing from the scene");
    return nullptr;
  }
  return o->GetComponent<T>();
}

}  // namespace

void RegisterSampleComponents() {
  // The initializer of a function-local static runs once, so repeated calls register nothing
  // again.
  static const bool once = [] {
    auto& r = ComponentRegistry::Instance();
    r.Register("SampleScreen", [] { return std::make_unique<SampleScreen>(); });
    r.Register("SampleBoard", [] { return std::make_unique<SampleBoard>(); });
    r.Register("SampleCell", [] { return std::make_unique<SampleCell>(); });
    return true;
  }();
  (void)once;
}

void SampleScreen::Awake() {
  GameObject& root = gameObject();
  countText_ = On<Text>(root, "Panel/Count");
  progress_ = On<Slider>(root, "Panel/Progress");
  ring_ = On<Image>(root, "Panel/Ring");
  locked_ = On<Button>(root, "Panel/Buttons/Locked");
  echo_ = On<Text>(root, "Panel/EmailEcho");
  if (auto* plus = On<Button>(root, "Panel/Buttons/Plus")) plus->AddListener([this] { SetCount(count_ + 1); });
  if (auto* minus = On<Button>(root, "Panel/Buttons/Minus")) minus->AddListener([this] { SetCount(count_ - 1); });
  if (auto* toggle = On<Button>(root, "Panel/Buttons/Lock"))
    toggle->AddListener([this] {
      if (locked_) locked_->SetInteractable(!locked_->interactable());
    });
  if (locked_) locked_->AddListener([] { log::Info("sample: the locked button was pressed"); });
  if (auto* email = On<InputField>(root, "Panel/Email"))
    email->AddValueChangedListener([this](const std::string& s) {
      // An empty field clears the echo rather than leaving a bare "Typed: " behind.
      if (echo_) echo_->SetText(s.empty() ? "" : "Typed: <color=#1B8FC2>" + s + "</color>");
    });
  if (auto* tree = On<Button>(root, "Rewards/Tree"))
    tree->AddListener([&root] {
      if (auto* skeleton = On<SkeletonAnimation>(root, "Rewards/Tree")) {
        // The tap plays once on track 0 and the looping idle is queued behind it, so the tree goes
        // back to idling by itself.
        skeleton->state().SetAnimation(0, "tap", false);
        skeleton->state().AddAnimation(0, "idle", true, 0);
      }
    });
  // Comes last because it writes the starting state through the pointers found above.
  SetCount(0);
}

void SampleScreen::SetCount(int n) {
  // Clamped to the tenths shown by the slider and ring: 3 fills 0.3, and minus at 0 stays 0.
  count_ = std::clamp(n, 0, 10);
  if (countText_) countText_->SetText("Count: <color=#F2545B>" + std::to_string(count_) + "</color>");
  if (progress_) progress_->SetValue(count_ / 10.0f);
  if (ring_) ring_->SetFillAmount(count_ / 10.0f);
  log::Info("sample: count " + std::to_string(count_));
}

void SampleBoard::Begin(int cell) {
  trail_ = {cell};
  Show();
}

void SampleBoard::Visit(int cell) {
  // An empty trail means no press has begun. Entering a cell again changes nothing: after 1, 2, 3,
  // a return to 2 keeps 1, 2, 3.
  if (trail_.empty() || std::find(trail_.begin(), trail_.end(), cell) != trail_.end()) return;
  trail_.push_back(cell);
  Show();
}

void SampleBoard::Show() {
  GameObject& o = gameObject();
  // Recolours the whole grid, so cells of the previous trail turn white again.
  for (int i = 0; i < o.childCount(); ++i)
    if (auto* cell = o.child(i)->GetComponent<SampleCell>())
      if (auto* image = o.child(i)->GetComponent<Image>())
        image->color = std::find(trail_.begin(), trail_.end(), cell->index) != trail_.end() ? kVisited : kCell;
  std::string text = "Trail:";
  for (int c : trail_) text += " " + std::to_string(c);
  if (GameObject* t = o.parent() ? o.parent()->Find("Trail") : nullptr)
    if (auto* label = t->GetComponent<Text>()) label->SetText(text);
}

void SampleCell::Deserialize(const ComponentData& d) { d.Get("index", index); }

void SampleCell::OnPointerDown(const PointerEventData&) {
  if (auto* board = gameObject().GetComponentInParent<SampleBoard>()) board->Begin(index);
}

void SampleCell::OnPointerEnter(const PointerEventData&) {
  // Without this check, merely hovering over cells would extend the trail.
  if (!world().events().primaryHeld()) return;
  if (auto* board = gameObject().GetComponentInParent<SampleBoard>()) board->Visit(index);
}

}  // namespace dg
