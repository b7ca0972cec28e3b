// Field loading and small behaviours of the UI widgets.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "platform/engine/component_data.h"
#include "platform/engine/game_object.h"
#include "platform/engine/json_record.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/canvas_group.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/layout_group.h"
#include "platform/engine/ui/safe_area_inset.h"
#include "platform/engine/ui/scroll_rect.h"
#include "platform/engine/ui/skeleton_animation.h"
#include "platform/engine/ui/slider.h"
#include "platform/engine/ui/text.h"
#include "platform/locale/catalogue.h"
#include "platform/log/log.h"

namespace dg {

// ---------------------------------------------------------------- Graphic

void Graphic::Deserialize(const ComponentData& d) {
  d.Get("color", color);
  d.Get("raycastTarget", raycastTarget);
}

// The inverse world matrix takes the point into the widget's own space, so the test also holds for
// a scaled or rotated widget. Only the rectangle counts, not the shape of a sprite.
bool Graphic::HitTest(Vec2 p) const {
  Matrix inv = transform().WorldMatrix().Inverse();
  Vec3 local = inv.Apply({p.x, p.y, 0});
  return transform().rect().Contains({local.x, local.y});
}

// ---------------------------------------------------------------- Image

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

void Image::Deserialize(const ComponentData& d) {
  Graphic::Deserialize(d);
  d.Get("sprite", sprite);
  std::string s;
  // The Has checks leave the current choice alone when a field is absent; a name that is present
  // but unknown becomes Simple or Horizontal.
  if (d.Has("imageType")) {
    d.Get("imageType", s);
    type = s == "Filled" ? Type::Filled : Type::Simple;
  }
  if (d.Has("fillMethod")) {
    d.Get("fillMethod", s);
    fillMethod = s == "Vertical"    ? FillMethod::Vertical
                 : s == "Radial360" ? FillMethod::Radial360
                                    : FillMethod::Horizontal;
  }
  d.Get("fillOrigin", fillOrigin);
  d.Get("fillClockwise", fillClockwise);
  float f = fillAmount_;
  d.Get("fillAmount", f);
  SetFillAmount(f);
  d.Get("cornerRadius", cornerRadius);
  d.Get("outlineColor", outlineColor);
  d.Get("outlineWidth", outlineWidth);
  d.Get("preserveAspect", preserveAspect);
}

// ---------------------------------------------------------------- Text

void Text::Deserialize(const ComponentData& d) {
  Graphic::Deserialize(d);
  if (d.Has("text")) {
    d.Get("text", text_);
    fromTemplate_ = true;
  }
  d.Get("fontSize", fontSize);
  d.Get("bold", bold);
  d.Get("wrap", wrap);
  d.Get("richText", richText);
  d.Get("lineSpacing", lineSpacing);
  d.Get("outlineColor", outlineColor);
  if (d.Has("alignment")) {
    std::string a;
    d.Get("alignment", a);
    // The index in this table is cast straight to TextAnchor, so both orders must match:
    // MiddleCenter is entry 4. An unlisted name changes nothing.
    static const char* kNames[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                   "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
    for (int i = 0; i < 9; ++i)
      if (a == kNames[i]) alignment = static_cast<TextAnchor>(i);
  }
}

// Accepts # with six or eight hex digits, or one of the names below in exactly that spelling. On
// anything else it returns false with out untouched, and Runs then shows the tag as ordinary text.
bool ParseTagColor(const std::string& v, Color& out) {
  if (!v.empty() && v[0] == '#') {
    if (v.size() != 7 && v.size() != 9) return false;
    for (size_t i = 1; i < v.size(); ++i)
      if (!std::isxdigit(static_cast<unsigned char>(v[i]))) return false;
    out = Color::FromHex(v.c_str());
    return true;
  }
  static const struct {
    const char* name;
    Color c;
  } kNamed[] = {{"red", {1, 0, 0, 1}},        {"green", {0, 0.5f, 0, 1}},      {"blue", {0, 0, 1, 1}},
                {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},         {"yellow", {1, 0.92f, 0.016f, 1}},
                {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
                {"lime", {0, 1, 0, 1}},       {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}}};
  for (auto& n : kNamed)
    if (v == n.name) {
      out = n.c;
      return true;
    }
  return false;
}

std::string Text::ShownText() const { return fromTemplate_ ? Catalogue::Text(text_) : text_; }

// Walks the text once: cur gathers characters, and flush closes a run in the colour on top of the
// stack. Plain a, then b inside a red colour tag, then plain c gives three runs. An opening
// bracket that is never closed, or that begins an unknown tag, is kept as a character.
std::vector<Text::Run> Text::Runs() const {
  const std::string shown = ShownText();
  std::vector<Run> runs;
  // The bottom entry is the widget's own colour and is never popped, so stack.back() always
  // exists.
  std::vector<Color> stack{color};
  std::string cur;
  auto flush = [&] {
    if (!cur.empty()) runs.push_back({cur, stack.back()});
    cur.clear();
  };
  size_t i = 0;
  while (i < shown.size()) {
    if (richText && shown[i] == '<') {
      size_t close = shown.find('>', i);
      if (close != std::string::npos) {
        std::string tag = shown.substr(i + 1, close - i - 1);
        Color c;
        if (tag.rfind("color=", 0) == 0) {
          std::string v = tag.substr(6);
          if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
          if (ParseTagColor(v, c)) {
            // The text so far is flushed before the stack changes, or it would take the new
            // colour.
            flush();
            // The widget's alpha scales the tag's, so both fade together: 0.5 in each gives 0.25.
            stack.push_back(c.WithAlpha(c.a * color.a));
            i = close + 1;
            continue;
          }
        } else if (tag == "/color" && stack.size() > 1) {
          flush();
          stack.pop_back();
          i = close + 1;
          continue;
        } else if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i") {
          // Bold and italic tags are dropped without a flush, so the text around them stays in one
          // run.
          i = close + 1;
          continue;
        }
      }
    }
    cur += shown[i++];
  }
  flush();
  return runs;
}

std::string Text::PlainText() const {
  std::string out;
  for (auto& r : Runs()) out += r.text;
  return out;
}

// ---------------------------------------------------------------- CanvasGroup

void CanvasGroup::Deserialize(const ComponentData& d) {
  float a = alpha_;
  d.Get("alpha", a);
  SetAlpha(a);
  d.Get("interactable", interactable);
  d.Get("blocksRaycasts", blocksRaycasts);
}

// Walks up to the root and fails at the first enabled group that is not interactable, so an inner
// group cannot undo an outer one. Looking through the whole component list makes several groups on
// one object count.
bool GroupsInteractable(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    for (auto& c : p->components())
      if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->enabled() && !g->interactable) return false;
  return true;
}

// ---------------------------------------------------------------- Button

bool Button::IsInteractable() const { return interactable_ && GroupsInteractable(gameObject()); }

// Interactable and active are checked once, before the observer and the listeners run: a listener
// that disables the button does not stop the rest of the list.
void Button::Click() {
  if (!IsInteractable() || !isActiveAndEnabled()) return;
  ++clickDepth_;
  if (clickObserver_) clickObserver_();
  // A listener may add listeners or hide this button: iterate over a copy.
  auto copy = listeners_;
  for (auto& fn : copy) fn();
  --clickDepth_;
}

void Button::OnPointerDown(const PointerEventData&) { pressed_ = IsInteractable(); }
void Button::OnPointerUp(const PointerEventData&) { pressed_ = false; }
void Button::OnPointerExit(const PointerEventData&) { pressed_ = false; }
void Button::OnPointerClick(const PointerEventData&) { Click(); }

void Button::Deserialize(const ComponentData& d) {
  d.Get("interactable", interactable_);
  d.Get("main", main);
}

// ---------------------------------------------------------------- Slider

void Slider::SetValue(float v) {
  // clamp needs the lower bound first, and minValue may be the larger one on a reversed slider.
  v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (wholeNumbers) v = std::round(v);
  if (v == value_) {
    // Refreshed even without a change, because Deserialize writes value_ directly and does not
    // place the rectangles.
    UpdateVisuals();
    return;
  }
  value_ = v;
  UpdateVisuals();
  auto copy = listeners_;
  for (auto& fn : copy) fn(value_);
}

float Slider::normalizedValue() const { return maxValue == minValue ? 0 : (value_ - minValue) / (maxValue - minValue); }

// Moves only the anchors on the slider's axis. The fill spans from the starting edge to the value,
// while the handle has both anchors at the value: RightToLeft at 0.25 gives a fill from 0.75 to 1
// and a handle at 0.75.
void Slider::UpdateVisuals() {
  float n = normalizedValue();
  auto place = [&](RectTransform* r, bool isHandle) {
    if (!r) return;
    switch (direction) {
      case Direction::LeftToRight:
        if (isHandle) r->anchorMin.x = r->anchorMax.x = n;
        else {
          r->anchorMin.x = 0;
          r->anchorMax.x = n;
        }
        break;
      case Direction::RightToLeft:
        if (isHandle) r->anchorMin.x = r->anchorMax.x = 1 - n;
        else {
          r->anchorMin.x = 1 - n;
          r->anchorMax.x = 1;
        }
        break;
      case Direction::BottomToTop:
        if (isHandle) r->anchorMin.y = r->anchorMax.y = n;
        else {
          r->anchorMin.y = 0;
          r->anchorMax.y = n;
        }
        break;
      case Direction::TopToBottom:
        if (isHandle) r->anchorMin.y = r->anchorMax.y = 1 - n;
        else {
          r->anchorMin.y = 1 - n;
          r->anchorMax.y = 1;
        }
        break;
    }
  };
  place(fillRect, false);
  place(handleRect, true);
}

void Slider::Deserialize(const ComponentData& d) {
  d.Get("minValue", minValue);
  d.Get("maxValue", maxValue);
  d.Get("wholeNumbers", wholeNumbers);
  d.Get("interactable", interactable);
  d.Get("value", value_);
  if (d.Has("direction")) {
    std::string s;
    d.Get("direction", s);
    direction = s == "RightToLeft"   ? Direction::RightToLeft
                : s == "BottomToTop" ? Direction::BottomToTop
                : s == "TopToBottom" ? Direction::TopToBottom
                                     : Direction::LeftToRight;
  }
  d.Ref("fillRect", fillRect);
  d.Ref("handleRect", handleRect);
}

// ---------------------------------------------------------------- InputField

namespace {
// Shared by all input fields, so at most one has the focus. An ObjectRef is used because the
// focused object may be destroyed meanwhile.
ObjectRef g_focusedInput;

// Code points in a UTF-8 text (invalid bytes count one each).
size_t CodePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Where the last code point of a non-empty UTF-8 text begins.
size_t LastCodePointStart(const std::string& s) {
  size_t cut = s.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}
}  // namespace

// A limit of zero or less means no limit. Whole code points are cut from the end, so no character
// is split: with a limit of 3, abcé becomes abc, and if that was the old text no listener is
// called.
void InputField::SetText(std::string text) {
  if (characterLimit > 0)
    while (CodePoints(text) > static_cast<size_t>(characterLimit)) text.erase(LastCodePointStart(text));
  if (text == text_) return;
  text_ = std::move(text);
  Refresh();
  auto copy = valueChanged_;
  for (auto& fn : copy) fn(text_);
}

bool InputField::focused() const { return g_focusedInput.get() == &gameObject(); }
void InputField::Focus() {
  if (interactable) g_focusedInput = &gameObject();
}
void InputField::Blur() {
  if (focused()) {
    // The focus is dropped before the listeners run, so a nested Blur does nothing and a listener
    // may focus another field.
    g_focusedInput = ObjectRef{};
    auto copy = endEdit_;
    for (auto& fn : copy) fn(text_);
  }
}
InputField* InputField::Focused() {
  GameObject* o = g_focusedInput.get();
  if (!o || !o->activeInHierarchy()) return nullptr;
  return o->GetComponent<InputField>();
}

// A target inside the field, such as its own text, keeps the focus; a null target ends editing.
void InputField::EndEditingUnlessOn(const GameObject* target) {
  InputField* field = Focused();
  if (!field) return;
  const GameObject& own = field->gameObject();
  if (!target || !(target == &own || target->IsChildOf(&own))) field->Blur();
}
void InputField::Type(const std::string& utf8) { SetText(text_ + utf8); }
void InputField::Backspace() {
  if (text_.empty()) return;
  SetText(text_.substr(0, LastCodePointStart(text_)));
}
void InputField::Submit() { Blur(); }
// Drops the focus without calling the endEdit_ listeners, unlike Blur.
void InputField::OnDisable() {
  if (focused()) g_focusedInput = ObjectRef{};
}
void InputField::OnPointerClick(const PointerEventData&) { Focus(); }

void InputField::Refresh() {
  if (textComponent) textComponent->SetText(text_);
  if (placeholder) placeholder->SetActive(text_.empty());
}

void InputField::Deserialize(const ComponentData& d) {
  d.Get("text", text_);
  d.Get("characterLimit", characterLimit);
  d.Get("interactable", interactable);
  d.Ref("textComponent", textComponent);
  d.Ref("placeholder", placeholder);
}

// ---------------------------------------------------------------- ScrollRect

Rect ScrollRect::ViewRect() const { return viewport ? viewport->rect() : transform().rect(); }

float ScrollRect::ViewportHeight() const { return ViewRect().height; }

Vec2 ScrollRect::contentPosition() const { return content ? content->anchoredPosition : Vec2{}; }

// With content 1000 high in a view of 400, y stays within 0 and 600, so 700 becomes 600. Content
// smaller than the view cannot scroll. An axis that is switched off keeps its present offset.
Vec2 ScrollRect::Clamp(Vec2 p) const {
  if (!content) return p;
  Rect view = ViewRect();
  Rect c = content->rect();
  float maxY = std::max(0.0f, c.height - view.height);
  float maxX = std::max(0.0f, c.width - view.width);
  // Content anchored at the top: y runs from 0 (top) to maxY (scrolled to the bottom).
  if (vertical) p.y = std::clamp(p.y, 0.0f, maxY);
  else p.y = content->anchoredPosition.y;
  if (horizontal) p.x = std::clamp(p.x, -maxX, 0.0f);
  else p.x = content->anchoredPosition.x;
  return p;
}

// Drag and wheel both come through here. Listeners are called only if the clamped position
// differs, so pulling against an end is silent.
void ScrollRect::SetContentPosition(Vec2 anchored) {
  if (!content) return;
  Vec2 p = Clamp(anchored);
  if (p == content->anchoredPosition) return;
  content->anchoredPosition = p;
  Vec2 n = normalizedPosition();
  auto copy = listeners_;
  for (auto& fn : copy) fn(n);
}

// y is 1 at the top and 0 at the bottom; x is 0 at the left. An offset of 150 out of 600 gives y =
// 1 - 0.25 = 0.75. An axis with nothing to scroll reports top or left, which also avoids dividing
// by zero.
Vec2 ScrollRect::normalizedPosition() const {
  if (!content) return {0, 1};
  Rect view = ViewRect();
  Rect c = content->rect();
  float maxY = c.height - view.height, maxX = c.width - view.width;
  float ny = maxY > 0 ? 1 - content->anchoredPosition.y / maxY : 1;
  float nx = maxX > 0 ? -content->anchoredPosition.x / maxX : 0;
  return {nx, ny};
}

void ScrollRect::OnBeginDrag(const PointerEventData&) {}
void ScrollRect::OnDrag(const PointerEventData& e) {
  SetContentPosition(contentPosition() + Vec2{horizontal ? e.delta.x : 0, vertical ? e.delta.y : 0});
}
void ScrollRect::OnScroll(const PointerEventData& e) {
  // Wheel up (positive) shows what is above: the content moves down.
  SetContentPosition(contentPosition() + Vec2{0, -e.scrollDelta.y * scrollSensitivity});
}

void ScrollRect::Deserialize(const ComponentData& d) {
  d.Ref("content", content);
  d.Ref("viewport", viewport);
  d.Get("horizontal", horizontal);
  d.Get("vertical", vertical);
  d.Get("scrollSensitivity", scrollSensitivity);
}

// ---------------------------------------------------------------- layout

void VerticalLayoutGroup::Rebuild() {
  RectTransform& self = transform();
  float y = paddingTop;
  GameObject& o = gameObject();
  for (int i = 0; i < o.childCount(); ++i) {
    GameObject* c = o.child(i);
    if (!c->activeSelf()) continue;
    RectTransform& t = c->transform();
    float h = t.rect().height;
    if (stretchWidth) {
      t.anchorMin = {0, 1};
      t.anchorMax = {1, 1};
      // With stretched anchors sizeDelta is relative to the parent's width. Paddings of 20 and 10
      // make the child 30 narrower and shift it 5 to the right, which suits a centred pivot.
      t.sizeDelta.x = -(paddingLeft + paddingRight);
      t.anchoredPosition.x = (paddingLeft - paddingRight) / 2;
    } else {
      t.anchorMin = t.anchorMax = {0.5f, 1};
      t.anchoredPosition.x = 0;
    }
    // The position is that of the pivot, not of the top edge: y = 10, height 40 and a centred
    // pivot give -10 - 20 = -30.
    t.anchoredPosition.y = -y - (1 - t.pivot.y) * h;
    y += h + spacing;
  }
  // The loop adds spacing after the last child too, so one is taken off again.
  if (y > paddingTop) y -= spacing;
  y += paddingBottom;
  if (fitHeight) self.SetSizeWithCurrentAnchors(1, y);
}

void VerticalLayoutGroup::Deserialize(const ComponentData& d) {
  d.Get("spacing", spacing);
  d.Get("paddingTop", paddingTop);
  d.Get("paddingBottom", paddingBottom);
  d.Get("paddingLeft", paddingLeft);
  d.Get("paddingRight", paddingRight);
  d.Get("fitHeight", fitHeight);
  d.Get("stretchWidth", stretchWidth);
}

// Lays out equal cells row by row, overriding each child's anchors, pivot and size. Three columns
// 100 wide with gaps of 10 make 320, so without left padding the cell centres lie at -110, 0 and
// 110.
void GridLayoutGroup::Rebuild() {
  GameObject& o = gameObject();
  int n = 0;
  float totalWidth = columns * cellSize.x + (columns - 1) * spacing.x;
  float left = -totalWidth / 2;
  for (int i = 0; i < o.childCount(); ++i) {
    GameObject* c = o.child(i);
    if (!c->activeSelf()) continue;
    RectTransform& t = c->transform();
    // n counts active children only, so hidden ones leave no gap; max avoids a division by zero.
    int row = n / std::max(1, columns), col = n % std::max(1, columns);
    t.anchorMin = t.anchorMax = {0.5f, 1};
    t.pivot = {0.5f, 0.5f};
    t.sizeDelta = cellSize;
    t.anchoredPosition = {left + paddingLeft + col * (cellSize.x + spacing.x) + cellSize.x / 2,
                          -(paddingTop + row * (cellSize.y + spacing.y) + cellSize.y / 2)};
    ++n;
  }
  // Rounds up to count a part-filled row: 7 children in 3 columns give (7 + 2) / 3 = 3.
  int rows = (n + std::max(1, columns) - 1) / std::max(1, columns);
  if (fitHeight)
    transform().SetSizeWithCurrentAnchors(1, paddingTop * 2 + rows * cellSize.y + std::max(0, rows - 1) * spacing.y);
}

void GridLayoutGroup::Deserialize(const ComponentData& d) {
  d.Get("cellSize", cellSize);
  d.Get("spacing", spacing);
  d.Get("columns", columns);
  d.Get("paddingTop", paddingTop);
  d.Get("paddingLeft", paddingLeft);
  d.Get("fitHeight", fitHeight);
}

// ---------------------------------------------------------------- safe area

void SafeAreaInset::Update() {
  const World::EdgeInsets& insets = world().safeInsets();
  const float inset = edge == Edge::Top ? insets.top : insets.bottom;
  const float delta = inset - applied_;
  if (delta == 0) return;
  applied_ = inset;
  // In from the edge: down from the top, up from the bottom.
  const float inward = edge == Edge::Top ? -delta : delta;
  RectTransform& self = transform();
  if (!grow) {
    self.anchoredPosition.y += inward;
    return;
  }
  // The rectangle grows by delta about its pivot; a child anchored at height a of it then
  // moves by delta * (a - pivot): the rest of the way in is added to it.
  self.sizeDelta.y += delta;
  // For a top inset of 40 and a pivot at the top, a child anchored at the top gets -40 and one at
  // the bottom gets 0, since the growth has already carried it down.
  GameObject& o = gameObject();
  for (int i = 0; i < o.childCount(); ++i) {
    RectTransform& t = o.child(i)->transform();
    t.anchoredPosition.y += inward - delta * (t.anchorMin.y - self.pivot.y);
  }
}

void SafeAreaInset::Deserialize(const ComponentData& d) {
  std::string name;
  d.Get("edge", name);
  if (name == "bottom") edge = Edge::Bottom;
  else if (!name.empty() && name != "top")
    log::Warning("SafeAreaInset: edge \"" + name + "\" is neither top nor bottom; top");
  d.Get("grow", grow);
}

// ---------------------------------------------------------------- skeleton stand-in

Motion AnimationState::MotionOf(const std::string& name) const {
  auto it = motions_.find(name);
  return it == motions_.end() ? Motion{} : it->second;
}

void AnimationState::SetAnimation(int, const std::string& name, bool loop) {
  current_ = name;
  loop_ = loop;
  time_ = 0;
  played_ = 0;
  queue_.clear();
}

// With nothing playing it becomes current now, and the delay is held as negative time that Update
// counts up.
void AnimationState::AddAnimation(int, const std::string& name, bool loop, float delay) {
  if (current_.empty()) {
    current_ = name;
    loop_ = loop;
    time_ = -delay;
    played_ = time_;
    return;
  }
  queue_.push_back({name, loop, delay});
}

// Surplus time carries over to the next animation. If one of 1 second reaches 1.2, the next begins
// at 0.2; with a delay of 0.5 it begins at -0.3 and waits 0.3 seconds more. One long step can pass
// through several entries.
void AnimationState::Update(float dt) {
  time_ += dt;
  played_ += dt;
  float d = Duration(current_);
  // An animation that lasts no time gives way to the queued one at once.
  while (time_ >= d && (d > 0 || !queue_.empty())) {
    // The queue comes before loop_, so a looping animation gives way at the end of its current
    // pass.
    if (!queue_.empty()) {
      Queued q = queue_.front();
      queue_.pop_front();
      time_ -= d + q.delay;
      played_ = time_;
      current_ = q.name;
      loop_ = q.loop;
      d = Duration(current_);
    } else if (loop_) {
      if (d > 0) time_ = std::fmod(time_, d);
      break;
    } else {
      time_ = d;  // holds the last pose
      break;
    }
  }
}

bool AnimationState::Pose(Matrix& out) const {
  constexpr float kPi = std::numbers::pi_v<float>;
  const Motion motion = MotionOf(current_);
  float t = std::max(0.0f, time_);
  if (motion.shape == MotionShape::Sway) {
    float d = std::max(0.1f, motion.seconds);
    // Its loops' time runs on from loop to loop, so pose and swing change on the same frames.
    float played = std::max(0.0f, played_) / d;  // periods since the sway began
    if (played >= kSwayFullPeriods + 1) return false;
    // Full swing, then it dies down over one more period.
    float swing = played <= kSwayFullPeriods ? 1 : 0.5f * (1 + std::cos(kPi * (played - kSwayFullPeriods)));
    float phase = 2 * kPi * t / d;
    out = Matrix::TRS({}, {0, 0, 2.0f * swing * std::sin(phase)}, {1, 1 + 0.012f * swing * std::sin(2 * phase), 1});
    return true;
  }
  if (motion.shape == MotionShape::Squash) {
    float p = std::clamp(t / std::max(0.05f, motion.seconds), 0.0f, 1.0f);
    // The wave shrinks to nothing at p = 1, so the shape ends at its normal size. At p = 1/6 the
    // height is 1 - 0.14 * 5/6 = 0.883, and the width becomes 1.082.
    float sy = 1 - 0.14f * std::sin(3 * kPi * p) * (1 - p);
    float sx = 1 + (1 - sy) * 0.7f;
    out = Matrix::TRS({}, {}, {sx, sy, 1});
    return true;
  }
  return false;
}

void SkeletonAnimation::Awake() {
  if (state_.current().empty() && !startAnimation.empty()) state_.SetAnimation(0, startAnimation, true);
}

void SkeletonAnimation::Update() { state_.Update(world().deltaTime()); }

void SkeletonAnimation::Deserialize(const ComponentData& d) {
  d.Get("startAnimation", startAnimation);
  const JsonRecord fields(d.fields(), "SkeletonAnimation", "template");
  const nlohmann::json* motions = fields.Member("motions");
  if (!motions) return;
  if (!motions->is_object()) {
    log::Warning("template: SkeletonAnimation.motions is " + std::string(motions->type_name()) +
                 ", expected an object of motions by animation name");
    return;
  }
  for (const auto& [name, value] : motions->items()) {
    const JsonRecord m(value, "SkeletonAnimation.motions." + name, "template");
    std::string shape;
    Motion motion;
    m.Read("shape", shape);
    m.Read("seconds", motion.seconds);
    if (shape == "sway") {
      motion.shape = MotionShape::Sway;
    } else if (shape == "squash") {
      motion.shape = MotionShape::Squash;
    } else if (!shape.empty() && shape != "still") {
      log::Warning("template: SkeletonAnimation.motions." + name + ".shape \"" + shape +
                   "\" is none of \"sway\", \"squash\", \"still\"; it stands still");
    }
    // Stored even after a warning, so the name is registered with the seconds it was given.
    state_.SetMotion(name, motion);
  }
}

}  // namespace dg
