#pragma once
// MainManager: the game's main screen ("Canvas/Main"). It carries the balance bar, the
// level number, the lucky-spin and cash-out buttons, the level's home, restart and skip
// buttons, and three limited-time gifts: a PayPal gift (once per visit of the game scene),
// a treasure chest and an Amazon card (each with a two-minute cool-down after a tap).
//
// When it starts it loads the balances and the level from the store and pays the money
// tree's offline earnings. The tree loads its payout per tap in its own Start, which runs
// first (a lower ExecutionOrder), so the award uses the stored payout.
#include <random>

#include "platform/engine/component.h"
#include "platform/engine/routine.h"
#include "platform/locale/catalogue.h"
#include "platform/random/random_seeds.h"

namespace dg {

class Button;
class GameObject;
class Image;
class Text;

class MainManager final : public Component {
 public:
  static constexpr int kGiftCoolDownSeconds = 120;
  // After the money tree (which loads the payout per tap) and before the default order.
  static constexpr int kExecutionOrder = 10;

  // The scene's main screen; nullptr outside the game scene.
  static MainManager* Instance() { return Instance_; }

  // The skip-level video has paid out: the level counts as if all its diamonds had been
  // picked up (when at least one was), the video counts toward pending withdrawals and
  // the level is complete.
  void OnExchangeRecord();

  Text* _txtLevelNum = nullptr;
  Text* _txtPaypalShow = nullptr;
  Text* _txtDiamondShow = nullptr;
  Text* _txtGift_Chest = nullptr;
  Text* _txtGift_Paypal = nullptr;
  Text* _txtGift_Amazon = nullptr;
  Button* _btnGift_Amazon = nullptr;
  Button* _btnGift_Paypal = nullptr;
  Button* _btnGift_Chest = nullptr;
  Button* _btnLuckySpin = nullptr;
  Button* _btnPaypalRedeem = nullptr;
  Button* _btnSkipLevel = nullptr;
  Button* _btnHome = nullptr;
  Button* _btnRestart = nullptr;
  Image* _imgAmazonExchangeShow = nullptr;
  GameObject* _goChestTip = nullptr;
  GameObject* _goAmazonTip = nullptr;

  int ExecutionOrder() const override { return kExecutionOrder; }
  // Publishes Instance, finds the widgets and connects the gift, spin and cash-out buttons.
  void Awake() override;
  // Connects the level buttons, loads balances and level, pays offline earnings, and shows
  // the PayPal parts only while the server switch is on.
  void Start() override;
  // Progress the device would not take is tried again every this many seconds of play.
  static constexpr float kSaveRetrySeconds = 5.0f;
  // The tip a game started without a network opens with.
  static constexpr const char* kOfflineTip = N_("Offline — your progress is saved on this device");

  // Shows the store's notice when writing has started failing during play, and tries
  // again now and then to save what waits.
  void Update() override;
  void OnDestroy() override;

 private:
  Routine AmazonCoolDown();
  Routine ChestCoolDown();
  void ConnectGiftButtons();
  void ShowBalances();
  void PayOfflineEarnings();
  void ApplyServerSwitch();
  void PlayClick();

  static inline MainManager* Instance_ = nullptr;
  bool appliedSwitch_ = true;  // the server switch the screen last showed
  int amazonSecondsLeft_ = 0;
  int chestSecondsLeft_ = 0;
  float saveRetryIn_ = kSaveRetrySeconds;
  std::mt19937 random_{RandomSeeds::Next()};
};

}  // namespace dg
