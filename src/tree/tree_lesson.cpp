/*
 * Polls once a frame for the lesson step that is due, points a hand and a line of text at the
 * matching button, and stores the step as learnt when that button is tapped while its step is on
 * screen. DueStep decides from the stored flags, the board and the wallet. Show is the one place
 * that writes shown_, which Update compares against to spot a change and Followed checks before
 * storing anything.
 */
#include "tree/tree_lesson.h"

#include "platform/engine/game_object.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/text.h"
#include "services/level_progress.h"
#include "services/player_service.h"
#include "tree/money_game_board.h"

namespace dg {

namespace {
constexpr std::string_view kScreen = "TreeLesson";
}  // namespace

void TreeLesson::Awake() {
  hand_ = FindChild(gameObject(), "Hand", kScreen);
  tip_ = FindWidget<Text>(gameObject(), "Tip", kScreen);
  if (GameObject* tree = gameObject().parent()) {
    tree_ = FindWidget<Button>(*tree, "GetMoney", kScreen);
    upgrade_ = FindWidget<Button>(*tree, "Upgrade", kScreen);
  }
  if (tree_) tree_->AddListener([this] { Followed(lessons_seen::Step::TapTheTree); });
  if (upgrade_) upgrade_->AddListener([this] { Followed(lessons_seen::Step::Upgrade); });
  Show(std::nullopt);
}

void TreeLesson::Update() {
  std::optional<lessons_seen::Step> due = DueStep();
  // The widgets are touched only when the step changes, so a step that stays due costs no repeated
  // SetActive or SetWording.
  if (due != shown_) Show(due);
}

std::optional<lessons_seen::Step> TreeLesson::DueStep() const {
  using lessons_seen::Step;
  // The first level teaches the puzzle; the tree comes after it.
  if (!level_progress::LessonDone()) return std::nullopt;
  const MoneyGameBoard* board = MoneyGameBoard::Instance();
  if (!board || !board->RewardPanelMayOpen()) return std::nullopt;
  // The tree step comes first: until it is stored as shown, a wallet that could pay for an upgrade
  // does not bring up the second step.
  if (!lessons_seen::Shown(Step::TapTheTree)) return Step::TapTheTree;
  const PlayerService* wallet = PlayerService::Instance();
  if (!lessons_seen::Shown(Step::Upgrade) && wallet->DiamondNum() >= wallet->UpgradeCost()) return Step::Upgrade;
  return std::nullopt;
}

void TreeLesson::Show(std::optional<lessons_seen::Step> step) {
  shown_ = step;
  const bool shown = step.has_value();
  if (hand_) hand_->SetActive(shown);
  if (tip_) tip_->gameObject().SetActive(shown);
  if (!shown) return;
  const bool tree = *step == lessons_seen::Step::TapTheTree;
  if (tip_) tip_->SetWording(tree ? kTreeTip : kUpgradeTip);
  const Button* target = tree ? tree_ : upgrade_;
  // The anchored position is copied as it is, so the hand lands on the button only while both use
  // matching anchors and parent frames.
  if (hand_ && target) hand_->transform().anchoredPosition = target->gameObject().transform().anchoredPosition;
}

void TreeLesson::Followed(lessons_seen::Step step) {
  // Only a step on screen is learnt by following it: a tap before it is due teaches nothing.
  if (shown_ != step) return;
  lessons_seen::MarkShown(step);
  Show(std::nullopt);
}

}  // namespace dg
