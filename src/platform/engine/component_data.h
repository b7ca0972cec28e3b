#pragma once
// The fields of one component as written in a template, and the object references among
// them. A component's Deserialize reads what it needs; a field that is absent leaves the
// member as it was.
//
// References are object paths: "Number" or "Frame/Icon" (from the object holding
// the component), "." (that object), "~/A/B" (from the root of the template instance),
// "/Canvas/Main/X" (from a scene root). They are resolved once the whole instance (or
// scene) is built, before any Awake runs; one that finds nothing is logged and left null.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/math.h"

namespace dg {

class GameObject;
class RectTransform;
class InstantiateContext;

class ComponentData {
 public:
  ComponentData(const nlohmann::json& fields, GameObject& owner, InstantiateContext* context);

  const nlohmann::json& fields() const { return fields_; }
  bool Has(const char* key) const;

  void Get(const char* key, bool& out) const;
  void Get(const char* key, int& out) const;
  void Get(const char* key, float& out) const;
  void Get(const char* key, double& out) const;
  void Get(const char* key, std::string& out) const;
  void Get(const char* key, Vec2& out) const;
  void Get(const char* key, Vec3& out) const;
  void Get(const char* key, Color& out) const;
  void Get(const char* key, std::vector<std::string>& out) const;
  void Get(const char* key, std::vector<int>& out) const;
  void Get(const char* key, std::vector<float>& out) const;

  // Object references, filled when the instance is complete.
  void Ref(const char* key, GameObject*& out) const;
  void Ref(const char* key, RectTransform*& out) const;
  void RefList(const char* key, std::vector<GameObject*>& out) const;
  // A component of type T on the referenced object.
  template <class T>
  void Ref(const char* key, T*& out) const {
    RefWith(key, [&out](GameObject* o) { out = o ? FindOn<T>(o) : nullptr; });
  }
  template <class T>
  void RefList(const char* key, std::vector<T*>& out) const {
    RefListWith(key, [&out](std::vector<GameObject*> objs) {
      out.clear();
      for (GameObject* o : objs) out.push_back(o ? FindOn<T>(o) : nullptr);
    });
  }

 private:
  template <class T>
  static T* FindOn(GameObject* o);
  void RefWith(const char* key, std::function<void(GameObject*)> assign) const;
  void RefListWith(const char* key, std::function<void(std::vector<GameObject*>)> assign) const;

  const nlohmann::json& fields_;
  GameObject& owner_;
  InstantiateContext* context_;
};

}  // namespace dg

#include "platform/engine/game_object.h"

template <class T>
T* dg::ComponentData::FindOn(GameObject* o) {
  return o->GetComponent<T>();
}
