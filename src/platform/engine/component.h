#pragma once
// A component: behaviour attached to a GameObject. The engine calls the virtuals below;
// a component never drives the frame loop itself.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/routine.h"

namespace dg {

class GameObject;
class RectTransform;
class World;
class ComponentData;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner_; }
  RectTransform& transform() const;
  World& world() const;

  // A disabled component gets no Update and no pointer events; its object stays as it is.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // ---- Lifecycle. Each runs on the main thread. ----
  // Once, when the component exists on an object that is active in the hierarchy (at once
  // for a component added to an active object; otherwise when the object first becomes
  // active). Fields set from a template are in place; other objects may not be awake yet.
  virtual void Awake() {}
  // Each time the component becomes enabled on an active object ("each time it is shown").
  virtual void OnEnable() {}
  // Once, in the frame after the component first became active, before its first Update.
  // Components with a lower ExecutionOrder start (and update) first.
  virtual void Start() {}
  // Once per frame while active and enabled. Read game time from world(); never sleep.
  virtual void Update() {}
  // Each time the component stops being enabled on an active object ("each time it is hidden").
  virtual void OnDisable() {}
  // When the component or its object is destroyed (end of frame), after OnDisable.
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}

  // Lower values run Start and Update earlier; 0 by default.
  virtual int ExecutionOrder() const { return 0; }

  // Reads the component's fields from a template (see resources/template_loader.h).
  virtual void Deserialize(const ComponentData& /*data*/) {}

  // ---- Routines and delayed calls. ----
  // Runs the routine at once up to its first wait; it then resumes in later frames. It
  // stops when this object becomes inactive or is destroyed.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();
  // Calls fn after `seconds` of game time. Survives deactivation; stops on CancelInvoke or
  // when this component is destroyed.
  void Invoke(std::function<void()> fn, float seconds);
  void CancelInvoke();

  // The registered type name ("Image", "BoardControl"), for templates and diagnostics.
  const std::string& typeName() const { return typeName_; }

 private:
  friend class GameObject;
  friend class World;
  friend class TemplateBuilder;
  GameObject* owner_ = nullptr;
  std::string typeName_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyed_ = false;
};

}  // namespace dg
