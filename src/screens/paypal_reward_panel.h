#pragma once
// PaypalRewardPanel: offers an amount of PayPal dollars, drawn by the current balance at
// every opening. Claiming pays it as shown — behind a rewarded video once the balance is
// above 40 dollars and the opener allowed a video (PaypalRewardOffer). Five icons
// fly to the main screen's PayPal counter and the balance grows when they land; the claimed
// dollars are owed until then, and the level's reward or a spin's prize is owed as an offer
// until the panel closes (services/owed_rewards.h).
//
// The exit button appears 3 seconds after each opening. Closing the panel, however it
// closes, returns the game to play (GameManager::ChangeState(GameState)); closing it
// without claiming pays nothing, and the hint under the offer says how it is collected.
// With the cash-out switch off the panel never opens.
#include "panels/panel_inputs.h"
#include "panels/panel_with_input.h"
#include "platform/locale/catalogue.h"

namespace dg {

class Button;
class GameObject;
class RectTransform;
class Text;

class PaypalRewardPanel final : public PanelWithInput<PaypalRewardOffer> {
 public:
  // Above this balance (and when the opener allowed it) the claim plays a video first.
  static constexpr float kVideoAbovePaypal = 40.0f;
  static constexpr float kExitDelaySeconds = 3.0f;
  static constexpr const char* kIconTemplate = "Prefabs/Paypal";
  // The hint under the offer ("BG/Hint"), by whether the claim plays a video.
  static constexpr const char* kHintClaim = N_("Claim to add it to your balance");
  static constexpr const char* kHintVideo = N_("Watch a video to collect it");

  // Shows the panel with its exit hidden for kExitDelaySeconds; with the switch off it
  // stays hidden.
  void OpenPanel() override;
  void TransitionAnimation() override {}
  // Returns the game to play, then hides the panel.
  void HidePanel() override;
  // Shows the exit button again.
  void DelayExitInvoke();
  // Grants the offer: the event, the flight to the counter (credited when it lands) and
  // the panel closed at once.
  void OnGetPaypal();

  Button* _btnExit = nullptr;
  Button* _btnConfirm = nullptr;
  Text* _txtRewardValue = nullptr;
  Text* _txtHint = nullptr;  // "BG/Hint"
  // Dollars offered in this showing.
  float _fPaypalValue = 0;
  RectTransform* PaypalTarget = nullptr;
  GameObject* PaypalParent = nullptr;
  Text* _txtPaypalShow = nullptr;
  Text* _txtDiamondShow = nullptr;
  // The marker on the claim button that tells the player a video will play (template field).
  GameObject* _goADS = nullptr;

  void Deserialize(const ComponentData& data) override;
  // Finds the widgets and the counter, wires the two buttons.
  void Awake() override;
  // Each showing: the impression event, the video marker and hint, a fresh offer.
  void OnEnable() override;
  // Registers the balance displays.
  void Start() override;

 private:
  void OnConfirm();
  // This showing is the offer owed (services/owed_rewards.h): closing or claiming it ends that.
  bool showsOwedOffer_ = false;
};

}  // namespace dg
