#pragma once
// The widget gallery (assets/Scenes/90.json, the renderer's sample scene): a panel,
// buttons, texts, pictures, a slider, a radial fill, an input field, a scroll view and a
// 4 x 4 grid of cells to drag across. Its two small components give the widgets something
// to do, so a window, a screenshot or a script can check drawing and input end to end
// without the game's own scenes. A developer's tool, not part of the game: the game program
// links it only so that `--scene 90` opens it.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event_system.h"

namespace dg {

class Text;
class Slider;
class Image;
class Button;
class InputField;
class SkeletonAnimation;

inline constexpr int kSampleScene = 90;

// Registers the sample's components with the template loader (once; safe to repeat).
void RegisterSampleComponents();

// The sample's screen: +1 / -1 count (shown in "Panel/Count", the slider and the ring),
// "Lock" turns the "Locked" button's interactable flag over, the e-mail field is echoed,
// a tap on the tree plays its "tap" motion.
class SampleScreen : public Component {
 public:
  void Awake() override;
  int count() const { return count_; }

 private:
  void SetCount(int n);
  int count_ = 0;
  Text* countText_ = nullptr;
  Slider* progress_ = nullptr;
  Image* ring_ = nullptr;
  Button* locked_ = nullptr;
  Text* echo_ = nullptr;
};

// The grid: a press on a cell starts a trail, each cell entered with the pointer held joins
// it (once), and "Trail" lists the cells passed in order.
class SampleBoard : public Component {
 public:
  void Begin(int cell);
  void Visit(int cell);
  const std::vector<int>& trail() const { return trail_; }

 private:
  void Show();
  std::vector<int> trail_;
};

class SampleCell : public Component, public IPointerDownHandler, public IPointerEnterHandler {
 public:
  int index = 0;
  void Deserialize(const ComponentData& data) override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerEnter(const PointerEventData& e) override;
};

}  // namespace dg
