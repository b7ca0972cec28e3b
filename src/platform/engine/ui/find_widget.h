#pragma once
// Looking up a screen's widgets by their fixed child paths when the screen is created. A
// missing widget is a fault of the template: the line names the screen, the full path and
// the widget kind expected, and the screen goes on without that widget.
#include <string>
#include <string_view>

#include "platform/engine/game_object.h"
#include "platform/log/log.h"

namespace dg {

// The object at `path` under `root`; nullptr (logged) when there is none.
inline GameObject* FindChild(GameObject& root, std::string_view path, std::string_view screen) {
  GameObject* o = root.Find(path);
  if (!o) log::Error(std::string(screen) + ": no object \"" + root.Path() + "/" + std::string(path) + "\"");
  return o;
}

// The component T on the object at `path` under `root`; nullptr (logged) when the object
// or the component is missing. The log line names T by its registered name
// (T::kTypeName: "Text", "Button").
template <class T>
T* FindWidget(GameObject& root, std::string_view path, std::string_view screen) {
  GameObject* o = FindChild(root, path, screen);
  if (!o) return nullptr;
  T* c = o->GetComponent<T>();
  if (!c) log::Error(std::string(screen) + ": \"" + o->Path() + "\" has no " + T::kTypeName);
  return c;
}

}  // namespace dg
