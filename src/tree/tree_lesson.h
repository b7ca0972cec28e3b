#pragma once
// TreeLesson: the lesson's steps after the first level ("Main/MoneyTree/Lesson"). Once a
// level was finished, a hand ("Lesson/Hand") points at the tree and the line
// "Lesson/Tip" says "Tap the tree for diamonds"; once the tree was tapped and the diamonds
// pay for an upgrade, the hand points at UPGRADE. Each step shows while the player is in
// play with nothing over it (MoneyGameBoard::RewardPanelMayOpen) and until the player
// follows it, then never again (stored, services/lessons_seen.h).
#include <optional>

#include "platform/engine/component.h"
#include "services/lessons_seen.h"
#include "platform/locale/catalogue.h"

namespace dg {

class Button;
class GameObject;
class Text;

class TreeLesson final : public Component {
 public:
  static constexpr const char* kTreeTip = N_("Tap the tree for diamonds");
  static constexpr const char* kUpgradeTip = N_("Upgrade for more diamonds per tap");

  // The step on screen now, if any.
  std::optional<lessons_seen::Step> shownStep() const { return shown_; }

  // Finds the hand, the line and the tree's two buttons, and listens to them.
  void Awake() override;
  // Shows the step that is due now, or none.
  void Update() override;

 private:
  std::optional<lessons_seen::Step> DueStep() const;
  void Show(std::optional<lessons_seen::Step> step);
  void Followed(lessons_seen::Step step);

  GameObject* hand_ = nullptr;
  Text* tip_ = nullptr;
  Button* tree_ = nullptr;
  Button* upgrade_ = nullptr;
  std::optional<lessons_seen::Step> shown_;
};

}  // namespace dg
