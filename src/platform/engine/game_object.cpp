/*
 * Keeps the scene tree in order and drives the lifecycle of components from it. Reparenting and
 * SetActive both lead to UpdateActiveInHierarchy, which stores the effective activity and, when it
 * changes, wakes, enables or disables this object's components before going on to the children.
 * Those callbacks may change the tree or the flags again, so the loops go by index and check the
 * state after a call. While building_ is set, no lifecycle call is made.
 */
#include "platform/engine/game_object.h"

#include <algorithm>

#include "platform/engine/world.h"

namespace dg {

// The value behind alive_ is unimportant; its ownership is what counts, as weak tokens expire when
// this object releases it.
GameObject::GameObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this), alive_(std::make_shared<int>(0)) {}

GameObject::~GameObject() = default;

int GameObject::SiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : world_.roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

void GameObject::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : world_.roots_;
  int from = SiblingIndex();
  if (from < 0) return;
  // The clamp lets SetAsLastSibling pass a huge index. The target is the final position: moving A
  // to 2 in A B C D first leaves B C D, then gives B C A D.
  int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (from == to) return;
  world_.TreeChanged();
  auto self = std::move(list[static_cast<size_t>(from)]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, std::move(self));
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  // Moving under itself or a descendant would close a loop, and the walks up through parent_ would
  // never end.
  if (newParent == parent_ || newParent == this || (newParent && newParent->IsChildOf(this))) return;
  // Read before parent_ changes, since afterwards the same local values may describe another world
  // position.
  Vec3 worldPos = transform_.position();
  auto& from = parent_ ? parent_->children_ : world_.roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == this; });
  if (it == from.end()) return;
  world_.TreeChanged();
  // Ownership is taken out of the list first; erasing a filled entry would delete this object
  // during its own method.
  std::unique_ptr<GameObject> self = std::move(*it);
  from.erase(it);
  parent_ = newParent;
  if (newParent) newParent->children_.push_back(std::move(self));
  else world_.roots_.push_back(std::move(self));
  if (worldPositionStays) transform_.SetPosition(worldPos);
  if (building_) return;
  UpdateActiveInHierarchy(newParent ? newParent->activeInHierarchy_ && !newParent->building_ : true);
}

GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty segments are skipped, so "A//B" finds the same object as "A/B", and an empty path
    // returns this object.
    if (seg.empty()) continue;
    const GameObject* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name_ == seg) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<GameObject*>(cur);
}

std::string GameObject::Path() const {
  std::string p = name_;
  for (const GameObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
  for (const GameObject* o = parent_; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (building_) return;
  UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component, std::string typeName) {
  Component* c = component.get();
  c->owner_ = this;
  if (!typeName.empty()) c->typeName_ = std::move(typeName);
  components_.push_back(std::move(component));
  world_.TreeChanged();
  // A component added to a live object catches up at once; otherwise ActivateComponents does this
  // later. Awake may switch the object off, or off and on again, so both activeInHierarchy_ and
  // enabledCalled_ are checked before OnEnable.
  if (activeInHierarchy_ && !building_) {
    c->awoken_ = true;
    c->Awake();
    if (activeInHierarchy_ && c->enabled_ && !c->enabledCalled_ && !c->destroyed_) {
      c->enabledCalled_ = true;
      c->OnEnable();
    }
    if (c->enabled_ && !c->started_) world_.QueueStart(c);
  }
  return c;
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_ && !building_;
  // The children's effective state depends on this one, so when it stays the same the whole
  // subtree can be left alone.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (now) ActivateComponents();
  else DeactivateComponents();
  // A handler above may have flipped this object again; children follow its current state.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(activeInHierarchy_);
}

void GameObject::ActivateComponents() {
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
      // Awake switched the object off, and the nested DeactivateComponents has already run; going
      // on would enable components of an inactive object.
      if (!activeInHierarchy_) return;
    }
    if (c->enabled_ && !c->enabledCalled_) {
      c->enabledCalled_ = true;
      c->OnEnable();
      if (!activeInHierarchy_) return;
    }
    if (c->enabled_ && !c->started_) world_.QueueStart(c);
  }
}

void GameObject::DeactivateComponents() {
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    // Only a component that got OnEnable gets OnDisable. The flag drops before the call, so a
    // nested deactivation cannot send it twice.
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
    world_.StopRoutines(c);
    if (activeInHierarchy_) return;  // re-activated by a handler: stop tearing down
  }
}

}  // namespace dg
