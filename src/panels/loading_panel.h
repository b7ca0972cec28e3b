#pragma once
// LoadingPanel: the ad-wait overlay of the game scene ("Canvas/LoadingPanel"), shown while
// a rewarded video is being fetched. PanelManager::OpenLoadingPanel stores the reward action
// and shows it; five seconds after it became visible, if no video is showing, it asks the
// ad service once more with the same action and closes. A video that closes stops it
// (PanelManager::HideLoadingPanel, or the ad service directly), so the retry never runs then.
//
// Whenever the overlay is hidden — by Stop, by its own step, or by anyone deactivating it —
// the pending step is cancelled and the action cleared: a hidden overlay never asks for a
// video by itself.
#include <functional>

#include "platform/engine/component.h"

namespace dg {

class GameObject;

class LoadingPanel final : public Component {
 public:
  static constexpr float kRetrySeconds = 5.0f;

  // The reward action of the video being fetched; empty when none.
  std::function<void()> action;

  void SetCallBack(std::function<void()> callback) { action = std::move(callback); }
  // Cancels the pending five-second step and hides the overlay.
  void Stop();
  // The five-second step: with no rewarded video showing, asks the ad service once more
  // with `action` and no not-ready action; then hides the overlay.
  void Hide();
  // True while the overlay is on screen.
  bool IsShowing() const;

  // Finds the spinner once.
  void Awake() override;
  // Each showing arms the five-second step.
  void OnEnable() override;
  // Each hiding cancels the step and clears the action.
  void OnDisable() override;
  // Turns the spinner while the overlay is shown.
  void Update() override;

 private:
  // The overlay's "Spinner" child; null when the template has none.
  GameObject* spinner_ = nullptr;
};

}  // namespace dg
