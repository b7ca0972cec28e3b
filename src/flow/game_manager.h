#pragma once
// GameManager: the root component of the game scene ("Canvas"). It owns the state machine
// (menu, play, between levels) through which every screen change goes, and does the
// scene's start-up work: start the analytics SDK, show the menu, load the withdrawal
// records.
//
// It finds its two screens by child name: "Menu" (the start menu, MenuManager) and "Main"
// (the main screen, MainManager). Their controllers are read through templates so this
// file needs neither class:   GameManager::Instance()->menuManager()->…   compiles where
// menu_manager.h is included. Calls into the panel manager and the money tree go through
// gameHooks() (flow/game_hooks.h).
//
// The analytics app key comes from the settings (GameConfig().analytics.app_key), the
// channel is the product name (host().app.productName).
//
// Starts before the screens (ExecutionOrder -50): the records are loaded and the menu
// shown before the main screen loads the balances.
#include "core/game_state_id.h"
#include "core/state_machine.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace dg {

class MenuManager;
class MainManager;

class GameManager final : public Component {
 public:
  // The scene root; nullptr outside the game scene.
  static GameManager* Instance() { return Instance_; }

  // The one way to change the top-level screen.
  void ChangeState(State state) { stateMachine.ChangeState(state); }

  // The child objects "Menu" and "Main" (nullptr, with a warning at Awake, when missing).
  GameObject* menuObject() const { return menu_; }
  GameObject* mainObject() const { return main_; }
  // Their controllers.
  template <class T = MenuManager>
  T* menuManager() const {
    return menu_ ? menu_->GetComponent<T>() : nullptr;
  }
  template <class T = MainManager>
  T* mainManager() const {
    return main_ ? main_->GetComponent<T>() : nullptr;
  }

  StateMachine stateMachine;

  int ExecutionOrder() const override { return -50; }
  // Publishes Instance, finds "Menu" and "Main", registers the three states.
  void Awake() override;
  // Starts analytics, enters MenuState, reads the withdrawal records.
  void Start() override;
  // Runs the state, and counts the time played (services/play_statistics.h).
  void Update() override;
  // The time played not yet stored goes into the save.
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  static inline GameManager* Instance_ = nullptr;
  GameObject* menu_ = nullptr;
  GameObject* main_ = nullptr;
};

}  // namespace dg
