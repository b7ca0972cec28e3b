#pragma once
// The World owns every scene object and runs the frame loop. One World is current at a
// time (the game's, or a test's); scene code reaches it through World::Current().
//
// A frame (Step): game time advances → queued input events → pending Starts → Updates in
// hierarchy order → routines due → delayed calls due → tweens → deferred destroys →
// a requested scene load.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/routine.h"

namespace dg {

class TweenManager;
class EventSystem;
class Resources;

// Supplies the duration of each frame. Tests and the headless driver use a fixed step.
class FrameClock {
 public:
  virtual ~FrameClock() = default;
  virtual float NextDelta() = 0;
};

class FixedFrameClock final : public FrameClock {
 public:
  explicit FixedFrameClock(float step = 1.0f / 60.0f) : step_(step) {}
  float NextDelta() override { return step_; }
  void SetStep(float step) { step_ = step; }

 private:
  float step_;
};

class World {
 public:
  // `assetsRoot`: the folder holding Scenes/, Prefabs/, Data/, Art/ (empty: the repository's).
  explicit World(std::string assetsRoot = "");
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The most recently constructed World that still lives.
  static World& Current();
  static bool HasCurrent();

  // ---- Objects ----
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Marks the object (and its subtree) for removal at the end of the frame; OnDisable and
  // OnDestroy run then. Destroying twice is harmless.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  // Keeps a root object (and its subtree) when another scene is loaded.
  void DontDestroyOnLoad(GameObject* object);
  // The first object with this name in any loaded scene, inactive ones included.
  GameObject* FindObject(std::string_view name) const;
  // "/A/B" from a root; "A/B" ending the path of exactly one object (nullptr when none or
  // more than one; `ambiguous` tells which).
  GameObject* FindByPath(std::string_view path, bool* ambiguous = nullptr) const;
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

  // ---- Scenes ----
  // Loads assets/Scenes/<index>.json at the end of the current frame (at once when no frame
  // runs): every root not kept across loads is destroyed first.
  void LoadScene(int index);
  int currentScene() const { return currentScene_; }
  // How many scene loads have run (the same scene loaded again counts too): the renderer
  // prepares a scene's art once per load.
  uint64_t sceneLoads() const { return sceneLoads_; }

  // ---- Time ----
  void SetFrameClock(FrameClock* clock) { frameClock_ = clock; }
  // Runs one frame with the frame clock's delta (or `delta` when given).
  void Step();
  void Step(float delta);
  // Runs frames of `step` seconds until `seconds` of game time have passed.
  void Advance(double seconds, float step = 1.0f / 60.0f);
  double time() const { return time_; }
  float deltaTime() const { return delta_; }
  uint64_t frameCount() const { return frame_; }
  // Called at the end of every frame with its delta (a session recorder counts frames).
  std::function<void(float delta)> afterFrame;
  // True when nothing is waiting on time: no routine, delayed call or tween runs. The
  // window loop then sleeps until an input event arrives.
  bool Idle() const;
  // How often the update order has been worked out: once, then again only after a change
  // to the tree (an object or component added or removed, a parent or sibling place
  // changed) or to a component's ExecutionOrder. For tests and benchmarks.
  uint64_t updateOrderBuilds() const { return orderBuilds_; }

  // ---- Application events ----
  void SendApplicationPause(bool paused);
  void SendApplicationFocus(bool focused);
  void SendApplicationQuit();
  bool quitting() const { return quitting_; }

  // ---- Services of the engine ----
  // The canvas the scenes are laid out on: the design canvas (540 x 960, the portrait
  // screen the templates are made for) grown to the output's shape by the renderer, so
  // that what is anchored to an edge reaches that edge of any screen (Viewport::CanvasFor).
  Vec2 CanvasSize() const { return canvasSize_; }
  void SetCanvasSize(Vec2 size) { canvasSize_ = size; }
  Vec2 DesignCanvasSize() const { return kDesignCanvas; }
  static constexpr Vec2 kDesignCanvas{540, 960};
  // How far in from each edge of the canvas the screen's safe area begins (a phone's notch
  // or status bar, its home indicator), in canvas units; set by the renderer from the output.
  struct EdgeInsets {
    float top = 0, bottom = 0, left = 0, right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
  };
  const EdgeInsets& safeInsets() const { return safeInsets_; }
  void SetSafeInsets(const EdgeInsets& insets) { safeInsets_ = insets; }
  TweenManager& tweens() { return *tweens_; }
  EventSystem& events() { return *events_; }
  Resources& resources() { return *resources_; }
  const std::string& assetsRoot() const { return assetsRoot_; }

  // ---- Used by Component and GameObject ----
  RoutineId StartRoutine(Component* owner, Routine routine);
  void StopRoutine(RoutineId id);
  void StopRoutines(Component* owner);
  void Invoke(Component* owner, std::function<void()> fn, float seconds);
  void CancelInvokes(Component* owner);
  void QueueStart(Component* c);

 private:
  friend class GameObject;
  struct RoutineSlot;
  struct DelayedCall {
    Component* owner;
    std::function<void()> fn;
    double dueAt;
    uint64_t order;
  };

  void RunPendingStarts();
  void RunUpdates();
  void RunRoutines();
  void RunDelayedCalls();
  void FlushDestroys();
  void DoLoadScene(int index);
  void ResumeRoutine(RoutineSlot& slot);
  void StopSlot(RoutineSlot& slot);
  void CollectComponents(GameObject* o);
  // The tree changed shape: the update order is worked out again before the next Updates.
  void TreeChanged() { orderStale_ = true; }
  bool UpdateOrderCurrent() const;
  void DestroyNow(GameObject* object);
  void ForgetComponent(Component* c);

  std::string assetsRoot_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<GameObject*> pendingDestroy_;
  std::vector<Component*> pendingComponentDestroy_;
  std::vector<Component*> pendingStarts_;
  struct Ordered {
    Component* component;
    int order;  // its ExecutionOrder when the list was sorted
  };
  // Every component of the tree, in hierarchy order stable-sorted by ExecutionOrder. Kept
  // across frames: re-sorting each frame cost more than the Updates of a still screen.
  std::vector<Ordered> order_;
  bool orderStale_ = true;
  uint64_t orderBuilds_ = 0;
  std::vector<Component*> updateList_;  // RunUpdates' scratch list
  std::vector<std::unique_ptr<RoutineSlot>> routines_;
  std::vector<DelayedCall> delayed_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<EventSystem> events_;
  std::unique_ptr<Resources> resources_;
  FixedFrameClock defaultClock_;
  FrameClock* frameClock_ = &defaultClock_;
  World* previous_ = nullptr;
  Vec2 canvasSize_ = kDesignCanvas;
  EdgeInsets safeInsets_;
  double time_ = 0;
  float delta_ = 0;
  uint64_t frame_ = 0;
  uint64_t nextRoutineId_ = 1;
  uint64_t nextDelayOrder_ = 0;
  int currentScene_ = -1;
  uint64_t sceneLoads_ = 0;
  int requestedScene_ = -1;
  bool inFrame_ = false;
  bool quitting_ = false;
};

}  // namespace dg
