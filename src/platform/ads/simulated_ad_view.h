#pragma once
// Draws the simulated network's ads into the game's scene and paces the network's clock
// by the frames: a full-screen video with its countdown and close button, interstitial
// and native overlays with close, the banner strip and the consent dialog. The overlays
// are the templates under "Prefabs/Ads/"; the view sits on a root object "AdSdkView" that
// survives scene loads and keeps itself above the scene while something shows.
#include <string>

#include "platform/ads/simulated_ad_network.h"
#include "platform/engine/component.h"

namespace dg {

class GameObject;

class SimulatedAdView final : public Component {
 public:
  explicit SimulatedAdView(SimulatedAdNetwork* network) : network_(network) {}

  // The network went away first: draw nothing more.
  void Detach() { network_ = nullptr; }

  // After the frame's other updates, so an ad asked for in this frame is seen.
  int ExecutionOrder() const override { return 100000; }
  // Advances the network's clock by the frame's duration, then mirrors what it shows.
  void Update() override;
  void OnDestroy() override;

  // The overlay objects (nullptr while hidden), for tests and screenshots.
  GameObject* fullScreenObject() const { return fullScreen_.get(); }
  GameObject* bannerObject() const { return banner_.get(); }
  GameObject* consentObject() const { return consent_.get(); }

 private:
  Routine KeepFramesRunning();
  void Sync(const SimulatedAdScreen& screen);
  void SyncFullScreen(const SimulatedAdScreen& screen);
  void SyncBanner(const SimulatedAdScreen& screen);
  void SyncConsent(const SimulatedAdScreen& screen);
  // An instance of the template at `path` under this object, or nullptr (logged once).
  GameObject* Make(const char* path);
  void BuildNativeCard(GameObject* overlay, const NativeLayout& layout);
  void Wire(GameObject* root, const char* child, std::function<void()> onClick);

  SimulatedAdNetwork* network_;
  ObjectRef fullScreen_;
  SimulatedAdScreen::FullScreen fullScreenKind_ = SimulatedAdScreen::FullScreen::None;
  ObjectRef countdown_;     // the video overlay's "Countdown"
  ObjectRef progressFill_;  // the video overlay's "Progress/Fill"
  ObjectRef banner_;
  ObjectRef consent_;
  RoutineId keepRunning_ = 0;
  // Frames still to run after events were delivered: their listeners' work waits on the
  // main thread's next frames.
  int settleFrames_ = 0;
  bool missingLogged_ = false;
};

}  // namespace dg
