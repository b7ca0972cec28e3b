/*
 * Runs the lifecycle callbacks when a component is switched on or off, and hands routines and
 * delayed calls to the World. The accessors dereference owner_, so they need an attached
 * component.
 */
#include "platform/engine/component.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace dg {

RectTransform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }

bool Component::isActiveAndEnabled() const { return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already stored; on an inactive, still building or destroyed object no callback
  // runs here.
  if (!owner_ || !owner_->activeInHierarchy() || owner_->building_ || destroyed_) return;
  if (enabled) {
    if (!awoken_) {
      awoken_ = true;
      Awake();
    }
    // Awake may itself call SetEnabled, so both flags are read again: switching off there skips
    // OnEnable, and a nested switch on does not run it twice.
    if (!enabledCalled_ && enabled_) {
      enabledCalled_ = true;
      OnEnable();
    }
    if (!started_) world().QueueStart(this);
  } else if (enabledCalled_) {
    enabledCalled_ = false;
    OnDisable();
  }
}

RoutineId Component::StartRoutine(Routine routine) { return world().StartRoutine(this, std::move(routine)); }
void Component::StopRoutine(RoutineId id) { world().StopRoutine(id); }
void Component::StopAllRoutines() { world().StopRoutines(this); }
void Component::Invoke(std::function<void()> fn, float seconds) { world().Invoke(this, std::move(fn), seconds); }
void Component::CancelInvoke() { world().CancelInvokes(this); }

}  // namespace dg
