#pragma once
// AdTestPanel: the developer's ad test panel, one button per ad operation. It plays no part in
// the game. In a debug build (dg::Host::debugBuild, or [game] debug in the settings) the ad
// service puts it on screen behind a small "ADS" switch at the top centre, above the
// scene and below the ads themselves.
#include "platform/engine/component.h"

namespace dg {

class Button;
class MediationAds;
class World;

class AdTestPanel final : public Component {
 public:
  static AdTestPanel* Instance() { return instance_; }

  Button* ShowVideo = nullptr;
  Button* ShowBanner = nullptr;
  Button* HideBanner = nullptr;
  Button* ReShowBanner = nullptr;
  Button* ShowInterstitial = nullptr;
  Button* ShowNative = nullptr;
  // The ad service it drives; the live one when the template names none.
  MediationAds* onAds = nullptr;

  void Deserialize(const ComponentData& data) override;
  // Publishes the panel and binds the buttons.
  void Awake() override;
  // The first showing initialises the ad service once more.
  void Start() override;
  void OnDestroy() override;

 private:
  MediationAds* Ads();

  static inline AdTestPanel* instance_ = nullptr;
};

// The switch that opens and closes the test panel ("TempAds/Toggle" over "TempAds/Panel"),
// kept above the scene.
class AdTestToggle final : public Component {
 public:
  void Awake() override;
  // Below the simulated ads' view, which moves itself later in the frame.
  int ExecutionOrder() const override { return 90000; }
  void Update() override;
};

// Puts the test panel on screen (a root kept across scene loads) in a debug build; nothing
// otherwise, or when it is already there.
void ShowAdTestPanelInDebugBuild(World& world);

}  // namespace dg
