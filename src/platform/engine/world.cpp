/*
 * Owns a tree of game objects and drives it frame by frame. A step runs pending Starts, Updates,
 * routines, delayed calls and tweens in that order, then frees what was destroyed and last loads a
 * requested scene. While inFrame_ is set, destruction and scene loading are only recorded, so
 * callbacks can ask for either without pulling objects from under the running loops. The world
 * being stepped is also the current one; the former is put back afterwards.
 */
#include "platform/engine/world.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/engine/event_system.h"
#include "platform/engine/resources.h"
#include "platform/engine/tween.h"
#include "platform/log/log.h"
#include "platform/engine/ui/ui_module.h"

namespace dg {
namespace {
World* g_current = nullptr;
constexpr double kTimeEpsilon = 1e-6;  // fixed 1/60 steps do not sum exactly

// Starts and Updates run in execution order, ties in hierarchy order (a stable sort).
bool ByExecutionOrder(const Component* a, const Component* b) { return a->ExecutionOrder() < b->ExecutionOrder(); }
}  // namespace

// owner may be null. A slot whose handle is empty has finished or been stopped, and stays in the
// list until RunRoutines sweeps it out.
struct World::RoutineSlot {
  RoutineId id;
  Component* owner;
  Routine::Handle handle;
  bool running = false;
  bool stopRequested = false;
};

World::World(std::string assetsRoot)
    : assetsRoot_(assetsRoot.empty() ? std::string(DG_SOURCE_DIR) + "/assets" : std::move(assetsRoot)),
      tweens_(std::make_unique<TweenManager>()),
      events_(std::make_unique<EventSystem>()),
      previous_(g_current) {
  // Set before Resources is built, so code that runs during construction can already reach this
  // world through Current().
  g_current = this;
  resources_ = std::make_unique<Resources>(*this, assetsRoot_);
  InstallUi(*this);
}

World::~World() {
  // Tear the scene down with its lifecycle calls, the kept objects last.
  inFrame_ = true;
  for (auto& r : roots_) Destroy(r.get());
  FlushDestroys();
  // Routines of destroyed components were stopped by the flush. Coroutine frames that remain, such
  // as those without an owner, must be destroyed by hand or they leak.
  for (auto& slot : routines_)
    if (slot->handle) slot->handle.destroy();
  routines_.clear();
  delayed_.clear();
  tweens_->KillAll();
  roots_.clear();
  if (g_current == this) g_current = previous_;
}

World& World::Current() { return *g_current; }
bool World::HasCurrent() { return g_current != nullptr; }

// ---------------------------------------------------------------- objects

GameObject* World::CreateObject(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = obj.get();
  obj->parent_ = parent;
  TreeChanged();
  if (parent) {
    obj->building_ = parent->building_;
    parent->children_.push_back(std::move(obj));
    raw->activeInHierarchy_ = parent->activeInHierarchy_ && !raw->building_;
  } else {
    roots_.push_back(std::move(obj));
    raw->activeInHierarchy_ = true;
  }
  return raw;
}

// The destroyed_ mark makes a second call harmless. In a frame the object stays allocated until
// the flush; outside one it is freed before this returns, so the caller's pointer is then dead.
void World::Destroy(GameObject* object) {
  if (!object || object->destroyed_) return;
  object->destroyed_ = true;
  pendingDestroy_.push_back(object);
  if (!inFrame_) FlushDestroys();
}

void World::Destroy(Component* component) {
  if (!component || component->destroyed_) return;
  component->destroyed_ = true;
  pendingComponentDestroy_.push_back(component);
  if (!inFrame_) FlushDestroys();
}

// The mark goes on the root, because DoLoadScene looks at kept_ on roots only.
void World::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  while (object->parent_) object = object->parent_;
  object->kept_ = true;
}

GameObject* World::FindObject(std::string_view name) const {
  std::vector<GameObject*> stack;
  // Pushed in reverse so that the stack yields hierarchy order and the first match in that order
  // is returned.
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (!o->destroyed_ && o->name_ == name) return o;
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
  }
  return nullptr;
}

static std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> segs;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    if (!seg.empty()) segs.push_back(seg);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return segs;
}

// A leading slash anchors the path at a root, and the first full match wins. Otherwise the path
// may end at any depth: Panel/Title finds a Title whose parent is Panel. Two such matches give
// nullptr with ambiguous set, while no match gives nullptr with it false.
GameObject* World::FindByPath(std::string_view path, bool* ambiguous) const {
  if (ambiguous) *ambiguous = false;
  bool absolute = !path.empty() && path.front() == '/';
  std::vector<std::string_view> segs = SplitPath(path);
  if (segs.empty()) return nullptr;
  if (absolute) {
    for (auto& r : roots_)
      if (!r->destroyed_ && r->name_ == segs[0]) {
        GameObject* o = r.get();
        for (size_t i = 1; o && i < segs.size(); ++i) o = o->Find(segs[i]);
        if (o) return o;
      }
    return nullptr;
  }
  GameObject* found = nullptr;
  int matches = 0;
  std::vector<GameObject*> stack;
  for (auto& r : roots_) stack.push_back(r.get());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    for (auto& c : o->children_) stack.push_back(c.get());
    if (o->destroyed_ || o->name_ != segs.back()) continue;
    const GameObject* p = o;
    bool ok = true;
    // Compares from the last segment upwards, one parent per segment.
    for (size_t i = segs.size(); i-- > 0;) {
      if (!p || p->name_ != segs[i]) {
        ok = false;
        break;
      }
      p = p->parent_;
    }
    if (ok) {
      ++matches;
      found = o;
    }
  }
  if (matches > 1) {
    if (ambiguous) *ambiguous = true;
    return nullptr;
  }
  return found;
}

// ---------------------------------------------------------------- scenes

void World::LoadScene(int index) {
  requestedScene_ = index;
  if (!inFrame_) {
    requestedScene_ = -1;
    DoLoadScene(index);
  }
}

void World::DoLoadScene(int index) {
  bool wasInFrame = inFrame_;
  // Defers the destroys: outside a frame, Destroy would erase from roots_ while the loop below
  // walks it.
  inFrame_ = true;
  for (auto& r : roots_)
    if (!r->kept_) Destroy(r.get());
  FlushDestroys();
  inFrame_ = wasInFrame;
  currentScene_ = index;
  ++sceneLoads_;
  // By now the old scene is gone and currentScene_ has changed, so a failure does not bring the
  // old one back.
  if (!resources_->LoadScene(index)) log::Error("scene " + std::to_string(index) + " could not be loaded");
}

// ---------------------------------------------------------------- frame

void World::Step() { Step(frameClock_->NextDelta()); }

void World::Step(float delta) {
  World* saved = g_current;
  g_current = this;
  inFrame_ = true;
  delta_ = delta;
  time_ += static_cast<double>(delta);
  ++frame_;
  RunPendingStarts();
  RunUpdates();
  RunRoutines();
  RunDelayedCalls();
  tweens_->Update(delta);
  FlushDestroys();
  inFrame_ = false;
  if (requestedScene_ >= 0) {
    // Cleared before the load, so a LoadScene made by an OnDestroy handler during it survives for
    // the next step.
    int scene = requestedScene_;
    requestedScene_ = -1;
    DoLoadScene(scene);
  }
  g_current = saved;
  if (afterFrame) afterFrame(delta);
}

// Sixty steps of 1/60 may add up to slightly less than 1, and without the epsilon a 61st would
// then run. step must be above zero, or the loop never ends.
void World::Advance(double seconds, float step) {
  double end = time_ + seconds - kTimeEpsilon;
  while (time_ < end) Step(step);
}

bool World::Idle() const {
  if (!pendingStarts_.empty() || !delayed_.empty() || tweens_->HasActive()) return false;
  // Handles are tested rather than the list's size, since finished slots linger until the next
  // sweep.
  for (auto& r : routines_)
    if (r->handle) return false;
  return true;
}

void World::QueueStart(Component* c) {
  if (c->startQueued_ || c->started_) return;
  c->startQueued_ = true;
  pendingStarts_.push_back(c);
}

void World::RunPendingStarts() {
  // Starts queued by a Start run in the same pass, ordered by execution order.
  while (!pendingStarts_.empty()) {
    std::vector<Component*> batch;
    batch.swap(pendingStarts_);
    std::stable_sort(batch.begin(), batch.end(), ByExecutionOrder);
    std::vector<Component*> waiting;
    for (size_t i = 0; i < batch.size(); ++i) {
      Component* c = batch[i];
      if (!c) continue;  // destroyed meanwhile
      if (!c->isActiveAndEnabled()) {
        waiting.push_back(c);  // starts when it is next active
        continue;
      }
      c->startQueued_ = false;
      // Set before Start runs, so that a Start which leads back to QueueStart does not queue the
      // component again.
      c->started_ = true;
      c->Start();  // destruction is deferred, so later entries stay valid
    }
    // Inactive components are not put back in pendingStarts_, or this loop would never end;
    // clearing the mark lets QueueStart accept them later.
    for (Component* c : waiting) c->startQueued_ = false;
    if (pendingStarts_.empty()) break;
  }
}

void World::CollectComponents(GameObject* o) {
  for (auto& c : o->components_) order_.push_back({c.get(), c->ExecutionOrder()});
  for (auto& ch : o->children_) CollectComponents(ch.get());
}

// The stale check must come first, because a stale list may hold freed components. The rest
// catches an ExecutionOrder that has changed since the list was sorted.
bool World::UpdateOrderCurrent() const {
  if (orderStale_) return false;
  for (const Ordered& e : order_)
    if (e.component->ExecutionOrder() != e.order) return false;
  return true;
}

void World::RunUpdates() {
  if (!UpdateOrderCurrent()) {
    order_.clear();
    for (auto& r : roots_) CollectComponents(r.get());
    std::stable_sort(order_.begin(), order_.end(),
                     [](const Ordered& a, const Ordered& b) { return a.order < b.order; });
    orderStale_ = false;
    ++orderBuilds_;
  }
  // This frame's Updates: the order's components that are active, enabled and started now.
  // The list's storage is kept from frame to frame; a nested Step gets an empty one.
  std::vector<Component*> list;
  list.swap(updateList_);
  list.clear();
  // Chosen before any Update runs, so a component that is enabled or started by another's Update
  // waits for the next frame.
  for (const Ordered& e : order_) {
    Component* c = e.component;
    if (c->enabled_ && c->started_ && !c->destroyed_ && c->owner_->activeInHierarchy_) list.push_back(c);
  }
  for (Component* c : list) {
    // Destroyed components stay allocated until the end of the frame, so the check is safe.
    if (c->destroyed_ || !c->isActiveAndEnabled()) continue;
    c->Update();
  }
  list.clear();
  updateList_.swap(list);
}

// ---------------------------------------------------------------- routines

RoutineId World::StartRoutine(Component* owner, Routine routine) {
  if (!routine.valid()) return 0;
  if (owner && !owner->gameObject().activeInHierarchy()) {
    log::Warning("routine not started: object \"" + owner->gameObject().name() + "\" is inactive");
    return 0;
  }
  auto slot = std::make_unique<RoutineSlot>();
  slot->id = nextRoutineId_++;
  slot->owner = owner;
  slot->handle = routine.Release();
  // The slot is on the heap, so this reference survives when the routine starts others and
  // routines_ grows.
  RoutineSlot& ref = *slot;
  RoutineId id = slot->id;
  routines_.push_back(std::move(slot));
  ResumeRoutine(ref);
  return id;
}

void World::ResumeRoutine(RoutineSlot& slot) {
  World* saved = g_current;
  g_current = this;
  slot.running = true;
  // Reset so that a routine which yields without naming a wait is due again on the next pass.
  slot.handle.promise().waitKind = Routine::WaitKind::None;
  slot.handle.resume();
  slot.running = false;
  g_current = saved;
  auto& p = slot.handle.promise();
  if (p.error) {
    try {
      std::rethrow_exception(p.error);
    } catch (const std::exception& e) {
      log::Error(std::string("routine failed: ") + e.what());
    } catch (...) {
      log::Error("routine failed with an unknown error");
    }
    p.error = nullptr;
  }
  if (slot.handle.done() || slot.stopRequested) {
    slot.handle.destroy();
    slot.handle = {};
  }
}

// A running routine (one stopping itself) is destroyed once it yields.
void World::StopSlot(RoutineSlot& slot) {
  if (!slot.handle) return;
  if (slot.running) {
    slot.stopRequested = true;
  } else {
    slot.handle.destroy();
    slot.handle = {};
  }
}

void World::StopRoutine(RoutineId id) {
  for (auto& s : routines_)
    if (s->id == id) StopSlot(*s);
}

void World::StopRoutines(Component* owner) {
  for (auto& s : routines_)
    if (s->owner == owner) StopSlot(*s);
}

void World::RunRoutines() {
  size_t count = routines_.size();  // routines started now already ran to their first wait
  // Goes by index, because a resumed routine may add slots and move the vector's storage. Slots
  // are not erased until the loop is over.
  for (size_t i = 0; i < count; ++i) {
    RoutineSlot& s = *routines_[i];
    if (!s.handle) continue;
    auto& p = s.handle.promise();
    bool due = false;
    switch (p.waitKind) {
      case Routine::WaitKind::Seconds: due = time_ + kTimeEpsilon >= p.wakeAt; break;
      case Routine::WaitKind::Frame: due = frame_ >= p.wakeFrame; break;
      case Routine::WaitKind::Until: due = !p.until || p.until(); break;
      case Routine::WaitKind::None: due = true; break;
    }
    if (due) ResumeRoutine(s);
  }
  std::erase_if(routines_, [](const auto& s) { return !s->handle; });
}

// ---------------------------------------------------------------- delayed calls

void World::Invoke(Component* owner, std::function<void()> fn, float seconds) {
  delayed_.push_back({owner, std::move(fn), time_ + static_cast<double>(seconds), nextDelayOrder_++});
}

void World::CancelInvokes(Component* owner) {
  // Entries are emptied here and removed by the next RunDelayedCalls.
  for (auto& d : delayed_)
    if (d.owner == owner) d.fn = nullptr;
}

void World::RunDelayedCalls() {
  // Due calls move to their own list, so a call can use Invoke without disturbing the loop.
  std::vector<DelayedCall> due;
  for (auto& d : delayed_)
    if (d.fn && time_ + kTimeEpsilon >= d.dueAt) due.push_back(std::move(d));
  std::erase_if(delayed_, [](const DelayedCall& d) { return !d.fn; });
  std::stable_sort(due.begin(), due.end(), [](const DelayedCall& a, const DelayedCall& b) {
    return a.dueAt < b.dueAt || (a.dueAt == b.dueAt && a.order < b.order);
  });
  for (auto& d : due) {
    if (d.owner && d.owner->destroyed_) continue;
    try {
      d.fn();
    } catch (const std::exception& e) {
      log::Error(std::string("delayed call failed: ") + e.what());
    }
  }
}

// ---------------------------------------------------------------- destruction

void World::ForgetComponent(Component* c) {
  TreeChanged();  // about to be freed: the kept order must not hold it
  StopRoutines(c);
  CancelInvokes(c);
  for (auto& p : pendingStarts_)
    if (p == c) p = nullptr;
  std::erase(pendingStarts_, nullptr);
  std::erase(pendingComponentDestroy_, c);
}

void World::DestroyNow(GameObject* object) {
  // Disable the subtree first, then tell every component, children before parents.
  if (object->activeInHierarchy_) {
    object->activeSelf_ = false;
    object->UpdateActiveInHierarchy(false);
  }
  // Each parent enters order before its children, so walking it backwards reaches children first.
  std::vector<GameObject*> order;
  std::vector<GameObject*> stack{object};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->destroyed_ = true;
    order.push_back(o);
    for (auto& c : o->children_) stack.push_back(c.get());
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    for (auto& c : (*it)->components_) {
      c->destroyed_ = true;
      if (c->awoken_) c->OnDestroy();
      ForgetComponent(c.get());
    }
  auto& list = object->parent_ ? object->parent_->children_ : roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == object; });
  TreeChanged();
  if (it != list.end()) {
    // Taken out of the list before it is freed, so the list holds no dying object while
    // destructors run.
    std::unique_ptr<GameObject> doomed = std::move(*it);
    list.erase(it);
    doomed.reset();
  }
}

void World::FlushDestroys() {
  bool wasInFrame = inFrame_;
  inFrame_ = true;  // destroys requested by OnDestroy handlers join this flush
  while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
    while (!pendingComponentDestroy_.empty()) {
      Component* c = pendingComponentDestroy_.front();
      pendingComponentDestroy_.erase(pendingComponentDestroy_.begin());
      GameObject* owner = c->owner_;
      // OnDisable is called only to match an earlier enable, and the mark is cleared first so that
      // it comes once.
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
      }
      if (c->awoken_) c->OnDestroy();
      ForgetComponent(c);
      auto& comps = owner->components_;
      std::erase_if(comps, [&](const auto& p) { return p.get() == c; });
    }
    if (pendingDestroy_.empty()) break;
    // Objects may be freed by an ancestor's removal: hold them by reference.
    std::vector<ObjectRef> batch(pendingDestroy_.begin(), pendingDestroy_.end());
    pendingDestroy_.clear();
    for (ObjectRef& ref : batch)
      if (GameObject* o = ref.get()) DestroyNow(o);
  }
  inFrame_ = wasInFrame;
}

// ---------------------------------------------------------------- application events

template <class F>
static void ForEachComponent(const std::vector<std::unique_ptr<GameObject>>& roots, F&& f) {
  std::vector<Component*> all;
  std::vector<GameObject*> stack;
  for (auto& r : roots) stack.push_back(r.get());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (!o->activeInHierarchy()) continue;
    for (auto& c : o->components())
      if (c->isActiveAndEnabled()) all.push_back(c.get());
    for (int i = o->childCount(); i-- > 0;) stack.push_back(o->child(i));
  }
  for (Component* c : all) f(c);
}

void World::SendApplicationPause(bool paused) {
  ForEachComponent(roots_, [&](Component* c) { c->OnApplicationPause(paused); });
}
void World::SendApplicationFocus(bool focused) {
  ForEachComponent(roots_, [&](Component* c) { c->OnApplicationFocus(focused); });
}
void World::SendApplicationQuit() {
  // Set before the handlers run, so they already find the world quitting.
  quitting_ = true;
  ForEachComponent(roots_, [&](Component* c) { c->OnApplicationQuit(); });
}

}  // namespace dg
