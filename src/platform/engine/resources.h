#pragma once
// Templates, scenes and data assets loaded by resource path from the assets folder:
// "Prefabs/Panel/RedeemPanel" → assets/Prefabs/Panel/RedeemPanel.json.
//
// A template is one object:
//   { "name": "Panel", "active": true,
//     "rect": { "anchor": "stretch" | "center" | "top" | …, "anchorMin": [x, y], "anchorMax": [x, y],
//               "pivot": [x, y], "pos": [x, y], "size": [w, h], "rot": z | [x, y, z], "scale": s | [x, y] },
//     "components": [ { "type": "Image", "sprite": "Art/panel.svg", … }, … ],
//     "children": [ …objects… ] }
// An object may instead be an instance of another template:
//   { "template": "Prefabs/Row", "name": "Row 1", "rect": {…}, "active": false,
//     "overrides": { "Text": { "Text": { "text": "5" } } },   (child path → type → fields)
//     "components": [ { "type": "RowBadge", … } ] }   (added on the instance's root, after its own)
// so near-identical objects share one template and differ only in what their instances add.
// A scene (assets/Scenes/<index>.json) is { "roots": [ …objects… ] }.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace dg {

class World;
class GameObject;
class Component;

// Creates components by their registered type name.
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  static ComponentRegistry& Instance();
  void Register(const std::string& typeName, Factory factory);
  // Registers T, made by its default constructor, under `typeName`. Every program
  // registers its types in one explicit list before it loads a template naming them (the
  // engine's widgets: RegisterWidgets; the game's: RegisterGameComponents).
  template <class T>
  void Register(const std::string& typeName) {
    Register(typeName, [] { return std::make_unique<T>(); });
  }
  std::unique_ptr<Component> Create(const std::string& typeName) const;
  bool Has(const std::string& typeName) const;

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

class Resources {
 public:
  Resources(World& world, std::string root);
  ~Resources();

  // The parsed JSON of an asset ("Data/LevelData", "Prefabs/Line"), cached; nullptr (and
  // a log line naming the path) when missing or malformed.
  const nlohmann::json* LoadJson(std::string_view path);
  bool Exists(std::string_view path) const;
  // Absolute file path of an asset file such as "Art/star.svg".
  std::string FilePath(std::string_view relative) const;

  // Creates an instance of the template under `parent` (nullptr: a scene root), keeping
  // the template's own local placement. Awake/OnEnable run before it returns (when the
  // parent is active). nullptr, with a log line, when the template is missing.
  GameObject* Instantiate(std::string_view path, GameObject* parent);
  // The same from JSON already in hand.
  GameObject* InstantiateJson(const nlohmann::json& object, GameObject* parent, std::string_view source);

  // Builds assets/Scenes/<index>.json into the world.
  bool LoadScene(int index);

 private:
  World& world_;
  std::string root_;
  std::map<std::string, std::unique_ptr<nlohmann::json>, std::less<>> cache_;
};

}  // namespace dg
