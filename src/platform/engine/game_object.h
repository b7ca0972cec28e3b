#pragma once
// The scene tree: named objects with an own active flag, children in sibling order, one
// RectTransform each and any number of components. Objects are created and owned by a
// World; destruction is deferred to the end of the frame. Copying is not allowed.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/rect_transform.h"

namespace dg {

class World;

class GameObject {
 public:
  GameObject(World& world, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  World& world() const { return world_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  RectTransform& transform() { return transform_; }
  const RectTransform& transform() const { return transform_; }

  // ---- Hierarchy ----
  GameObject* parent() const { return parent_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  GameObject* child(int index) const { return children_[static_cast<size_t>(index)].get(); }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  // Moves the object under `parent` (nullptr: a root of its scene), keeping its world
  // position when `worldPositionStays`.
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  // Finds a descendant by a child path "A/B/C" (inactive objects included).
  GameObject* Find(std::string_view path) const;
  // "Canvas/Main/GameBoard": names from the root down.
  std::string Path() const;
  bool IsChildOf(const GameObject* ancestor) const;

  // ---- Activity ----
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  // Marked by World::Destroy; removed at the end of the frame.
  bool destroyed() const { return destroyed_; }

  // ---- Drawing ----
  // The object turns with everything on it as one piece (a wheel and its prizes): the
  // window's renderer may draw it from pictures of it turned ahead of time.
  void SetTurnsAsOnePicture(bool turns) { turnsAsOnePicture_ = turns; }
  bool turnsAsOnePicture() const { return turnsAsOnePicture_; }

  // ---- Components ----
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c), "");
    return raw;
  }
  // Adds an already built component (templates use this); returns it.
  Component* AttachComponent(std::unique_ptr<Component> component, std::string typeName);
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  // This object, then its descendants depth-first; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : children_) ch->GetComponentsInChildren(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // A token that expires when the object is destroyed: tweens and delayed work hold it.
  std::weak_ptr<const void> aliveToken() const { return alive_; }

 private:
  friend class World;
  friend class Component;
  friend class TemplateBuilder;
  friend class Resources;
  void UpdateActiveInHierarchy(bool parentActive);
  void ActivateComponents();
  void DeactivateComponents();

  World& world_;
  std::string name_;
  RectTransform transform_;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<const void> alive_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyed_ = false;
  bool building_ = false;  // being built from a template: no lifecycle calls yet
  bool kept_ = false;      // a root kept across scene loads
  bool turnsAsOnePicture_ = false;
};

// A reference to a scene object that knows when the object is gone.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(GameObject* o) : object_(o), token_(o ? o->aliveToken() : std::weak_ptr<const void>{}) {}
  GameObject* get() const { return token_.expired() ? nullptr : object_; }
  explicit operator bool() const { return get() != nullptr; }
  GameObject* operator->() const { return get(); }

 private:
  GameObject* object_ = nullptr;
  std::weak_ptr<const void> token_;
};

}  // namespace dg
