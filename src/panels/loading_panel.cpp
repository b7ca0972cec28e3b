/*
 * Ties the overlay's timer to its activation: showing it arms one delayed step, and hiding it by
 * any route ends in OnDisable, which drops the step and the action.
 */
#include "panels/loading_panel.h"

#include "core/seams.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"

namespace dg {

namespace {
constexpr float kSpinDegreesPerSecond = 270.0f;
}

void LoadingPanel::Awake() { spinner_ = gameObject().Find("Spinner"); }

void LoadingPanel::OnEnable() {
  Invoke([this] { Hide(); }, kRetrySeconds);
}

void LoadingPanel::OnDisable() {
  CancelInvoke();
  action = nullptr;
}

void LoadingPanel::Stop() {
  CancelInvoke();
  gameObject().SetActive(false);
}

void LoadingPanel::Hide() {
  if (!RewardedVideoShowing()) {
    // Keep the action: showVideo stores it on this overlay again before we close.
    std::function<void()> retry = action;
    ShowRewardedVideo(std::move(retry));
  }
  gameObject().SetActive(false);
}

bool LoadingPanel::IsShowing() const { return gameObject().activeInHierarchy(); }

void LoadingPanel::Update() {
  if (!spinner_) return;
  Vec3 e = spinner_->transform().localEulerAngles;
  e.z -= kSpinDegreesPerSecond * world().deltaTime();
  // Keeps the angle bounded without a visible jump: at -350, a 0.1 s frame takes off 27 degrees,
  // and -377 becomes -17, the same position.
  if (e.z < -360.0f) e.z += 360.0f;
  spinner_->transform().localEulerAngles = e;
}

}  // namespace dg
