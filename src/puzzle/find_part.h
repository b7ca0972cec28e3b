#pragma once
// Looking up a puzzle screen's parts by their fixed child paths when it is created. A
// missing part is a fault of the template: the line names the screen, the full path and
// the kind expected, and the screen goes on without it.
#include <string>
#include <string_view>

#include "platform/engine/game_object.h"
#include "platform/log/log.h"

namespace dg::puzzle {

inline GameObject* FindPart(GameObject& root, std::string_view path, std::string_view screen) {
  GameObject* o = root.Find(path);
  if (!o) log::Error(std::string(screen) + ": no object \"" + root.Path() + "/" + std::string(path) + "\"");
  return o;
}

template <class T>
T* FindPart(GameObject& root, std::string_view path, std::string_view screen, std::string_view kind) {
  GameObject* o = FindPart(root, path, screen);
  if (!o) return nullptr;
  T* c = o->GetComponent<T>();
  if (!c) log::Error(std::string(screen) + ": \"" + o->Path() + "\" has no " + std::string(kind));
  return c;
}

}  // namespace dg::puzzle
