#pragma once
// DiamondRewardPanel: offers an amount of diamonds — a preset prize the opener hands over
// (DiamondRewardOffer) or one drawn by the current count — always behind a
// rewarded video, and pays double. Five icons fly to the main screen's diamond counter and
// the diamonds are credited when they land. The watched video also counts toward the
// pending withdrawals. What it earns is owed from that commit until the icons land
// (services/owed_rewards.h); a preset prize is owed as an offer until the panel closes.
#include "panels/panel_inputs.h"
#include "panels/panel_with_input.h"

namespace dg {

class Button;
class GameObject;
class RectTransform;
class Text;

class DiamondRewardPanel final : public PanelWithInput<DiamondRewardOffer> {
 public:
  // The claim pays this many times the offer.
  static constexpr int kPayoutFactor = 2;
  static constexpr const char* kIconTemplate = "Prefabs/Diamond";

  void TransitionAnimation() override {}
  // Hides the panel; its offer is no longer owed.
  void HidePanel() override;
  // Grants the offer: the video counted, the flight to the counter (credited when it
  // lands) and the panel closed at once.
  void OnGetDiamond();

  Button* _btnExit = nullptr;
  Button* _btnConfirm = nullptr;
  Text* _txtRewardValue = nullptr;
  // Diamonds offered in this showing.
  int _fDiamondValue = 0;
  RectTransform* DiamondTarget = nullptr;
  GameObject* DiamondParent = nullptr;
  Text* _txtPaypalShow = nullptr;
  Text* _txtDiamondShow = nullptr;

  // Finds the widgets and the counter, wires the two buttons.
  void Awake() override;
  // Each showing: a fresh offer.
  void OnEnable() override;
  // Registers the balance displays.
  void Start() override;

 private:
  // This showing is the offer owed (services/owed_rewards.h): closing or claiming it ends that.
  bool showsOwedOffer_ = false;
};

}  // namespace dg
