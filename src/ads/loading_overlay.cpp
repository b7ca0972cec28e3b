/*
 * Passes the two overlay requests to the panel manager. Each helper checks at compile time whether
 * the manager has the matching method; if not, it finds the scene's LoadingPanel by path and
 * drives it directly. With no UIManager both requests do nothing.
 */
#include "ads/loading_overlay.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "screens/loading_panel.h"
#include "screens/ui_manager.h"

namespace dg::loading_overlay {

namespace {

// The overlay of the current game scene, found the way the panel manager finds it.
LoadingPanel* SceneOverlay() {
  if (!World::HasCurrent()) return nullptr;
  GameObject* o = World::Current().FindByPath("/Canvas/LoadingPanel");
  return o ? o->GetComponent<LoadingPanel>() : nullptr;
}

// Manager has to be a template parameter: outside a template, a missing method would stop
// compilation instead of making the requires test false.
template <class Manager>
void OpenThrough(Manager* ui, std::function<void()> action) {
  if constexpr (requires { ui->OpenLoadingPanel(action); }) {
    ui->OpenLoadingPanel(std::move(action));
  } else {
    (void)ui;
    if (LoadingPanel* overlay = SceneOverlay()) {
      // Stored before activation, so code that runs as the object becomes active already finds
      // this action.
      overlay->action = std::move(action);
      overlay->gameObject().SetActive(true);
    }
  }
}

template <class Manager>
void StopThrough(Manager* ui) {
  if constexpr (requires { ui->HideLoadingPanel(); }) {
    ui->HideLoadingPanel();
  } else {
    (void)ui;
    if (LoadingPanel* overlay = SceneOverlay()) overlay->Stop();
  }
}

}  // namespace

void Open(std::function<void()> action) {
  if (UIManager* ui = UIManager::Instance()) OpenThrough(ui, std::move(action));
}

void Stop() {
  if (UIManager* ui = UIManager::Instance()) StopThrough(ui);
}

}  // namespace dg::loading_overlay
