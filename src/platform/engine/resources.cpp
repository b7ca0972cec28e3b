/*
 * Turns JSON templates and scenes into object trees, creating components by type name and filling
 * their fields from the JSON. A build runs in two phases. First the builder walks the JSON
 * recursively, creating objects, attaching components and queueing references to other objects,
 * since a target may not exist yet. Then Finish resolves the queue in order and sets the active
 * state from the roots down. The shared context carries the current "~" root and source name,
 * which nested templates replace while they are built and restore afterwards. Parsed files stay
 * cached, so a template used repeatedly is read from disk once.
 */
#include "platform/engine/resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/component_data.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"

namespace dg {

using nlohmann::json;

// ---------------------------------------------------------------- registry

ComponentRegistry& ComponentRegistry::Instance() {
  // A function-local static is constructed on the first call, so registration also works from
  // static initialisers, in whatever order those run.
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::Register(const std::string& typeName, Factory factory) {
  // Registering a type name again replaces the earlier factory.
  factories_[typeName] = std::move(factory);
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& typeName) const {
  auto it = factories_.find(typeName);
  // An unknown type gives null and logs nothing here; AddComponent reports it with the template
  // and object names.
  return it == factories_.end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(const std::string& typeName) const { return factories_.contains(typeName); }

// ---------------------------------------------------------------- instantiation context

struct PendingRef {
  // Paths without a leading "/" or "~" are searched from this object.
  GameObject* owner;
  // The "~" of the paths, copied when the reference is queued: by the time it is resolved the
  // context's own root has moved on. Null for a reference made outside a build.
  GameObject* templateRoot;
  std::vector<std::string> paths;
  // Chooses which callback is used: assignList with all the paths when true, assign with the first
  // path when false. The other callback stays null.
  bool list;
  std::function<void(GameObject*)> assign;
  std::function<void(std::vector<GameObject*>)> assignList;
  // The template's name for error messages, copied for the same reason as templateRoot.
  std::string where;
};

// The queue of references for one build, plus the root and source that newly queued references are
// stamped with.
class InstantiateContext {
 public:
  explicit InstantiateContext(World& world) : world_(world) {}
  void Add(PendingRef r) { refs_.push_back(std::move(r)); }
  GameObject* templateRoot = nullptr;
  std::string source;

  GameObject* Resolve(const PendingRef& r, const std::string& path) const {
    // An empty path or "." is the owner itself. This test also has to come first because the next
    // one reads path[0].
    if (path.empty() || path == ".") return r.owner;
    GameObject* found = nullptr;
    // The first characters choose where the search starts: "/" the world, "~" the template's root,
    // anything else the owner. For example "~/Panel/Title" drops its first two characters and
    // looks for "Panel/Title" under the template's root.
    if (path[0] == '/') found = world_.FindByPath(path);
    else if (path.rfind("~/", 0) == 0) found = r.templateRoot ? r.templateRoot->Find(path.substr(2)) : nullptr;
    else if (path == "~") found = r.templateRoot;
    else found = r.owner->Find(path);
    // A target that is not found is logged and passed on as null, so the callbacks must accept
    // null.
    if (!found)
      log::Error("template " + r.where + ": reference \"" + path + "\" from \"" + r.owner->Path() +
                 "\" finds no object");
    return found;
  }

  void ResolveAll() {
    // Runs in queue order. An instance's override is queued after the template's own reference to
    // the same field, so the override is assigned last and wins.
    for (auto& r : refs_) {
      if (r.list) {
        std::vector<GameObject*> objs;
        // A path that finds nothing still adds a null entry, so the result has the same length and
        // order as the paths.
        for (auto& p : r.paths) objs.push_back(Resolve(r, p));
        r.assignList(std::move(objs));
      } else {
        r.assign(Resolve(r, r.paths.empty() ? std::string() : r.paths[0]));
      }
    }
    refs_.clear();
  }

 private:
  World& world_;
  std::vector<PendingRef> refs_;
};

// A reference made while a template is built waits for the whole template; one made
// outside it is resolved at once.
static void SubmitRef(InstantiateContext* context, GameObject& owner, PendingRef r) {
  if (context) {
    context->Add(std::move(r));
    return;
  }
  // Without a build the target has to exist already. A temporary context with this one reference
  // gives it the same path rules and error message as a queued one, though "~" finds nothing here.
  InstantiateContext now(owner.world());
  now.Add(std::move(r));
  now.ResolveAll();
}

// ---------------------------------------------------------------- ComponentData

ComponentData::ComponentData(const nlohmann::json& fields, GameObject& owner, InstantiateContext* context)
    : fields_(fields), owner_(owner), context_(context) {}

// The is_object test lets fields of another JSON type count as having no keys. Callers rely on
// this check before they index, because operator[] on a const json does not allow for a missing
// key.
bool ComponentData::Has(const char* key) const { return fields_.is_object() && fields_.contains(key); }

namespace {

// Accepts [x, y], ignoring further elements, or one number for both axes: 3 gives {3, 3}. On
// false, out is left as it was, which ApplyRect relies on to keep existing values.
bool ReadVec2(const json& j, Vec2& out) {
  if (j.is_array() && j.size() >= 2 && j[0].is_number() && j[1].is_number()) {
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
  }
  if (j.is_number()) {
    float v = j.get<float>();
    out = {v, v};
    return true;
  }
  return false;
}

// Accepts two or three elements, with z becoming 0 when it is missing or not a number: [4, 5]
// gives {4, 5, 0}. Unlike ReadVec2 it refuses a single number; ApplyRect handles that form itself
// for rotation and scale.
bool ReadVec3(const json& j, Vec3& out) {
  if (j.is_array() && j.size() >= 2 && j[0].is_number() && j[1].is_number()) {
    out = {j[0].get<float>(), j[1].get<float>(), j.size() > 2 && j[2].is_number() ? j[2].get<float>() : 0.0f};
    return true;
  }
  return false;
}

// Takes a hex string or an array of three or four numbers; a missing alpha becomes 1, so [1, 0.5,
// 0] is fully opaque. Any string counts as the right type here, whatever FromHex makes of it.
bool ReadColor(const json& j, Color& out) {
  if (j.is_string()) {
    out = Color::FromHex(j.get<std::string>().c_str());
    return true;
  }
  if (j.is_array() && j.size() >= 3 && j[0].is_number() && j[1].is_number() && j[2].is_number()) {
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
           j.size() > 3 && j[3].is_number() ? j[3].get<float>() : 1.0f};
    return true;
  }
  return false;
}

}  // namespace

// The shared body of the Get overloads. A missing key returns silently and a wrong type logs an
// error; both leave out untouched. That keeps a component's defaults, and it lets an override list
// just the fields it changes. The check and the statement can use j, the field's value.
#define DG_FIELD(check, expr)                                                                                  \
  if (!Has(key)) return;                                                                                       \
  const nlohmann::json& j = fields_[key];                                                                      \
  if (!(check)) {                                                                                              \
    log::Error(std::string("template field \"") + key + "\" of \"" + owner_.Path() + "\" has the wrong type"); \
    return;                                                                                                    \
  }                                                                                                            \
  expr;  // NOLINT(bugprone-macro-parentheses): the argument is a statement, not a value

void ComponentData::Get(const char* key, bool& out) const { DG_FIELD(j.is_boolean(), out = j.get<bool>()) }
// Any JSON number is accepted and converted, so 2.7 is read as 2.
void ComponentData::Get(const char* key, int& out) const { DG_FIELD(j.is_number(), out = j.get<int>()) }
void ComponentData::Get(const char* key, float& out) const { DG_FIELD(j.is_number(), out = j.get<float>()) }
void ComponentData::Get(const char* key, double& out) const { DG_FIELD(j.is_number(), out = j.get<double>()) }
void ComponentData::Get(const char* key, std::string& out) const {
  // A number is also taken as text, in its JSON spelling: 12 becomes "12".
  DG_FIELD(j.is_string() || j.is_number(), out = j.is_string() ? j.get<std::string>() : j.dump())
}
// The reader in the check already writes out when it succeeds, so nothing is left for the
// statement to do. The next two overloads work the same way.
void ComponentData::Get(const char* key, Vec2& out) const { DG_FIELD(ReadVec2(j, out), (void)0) }
void ComponentData::Get(const char* key, Vec3& out) const { DG_FIELD(ReadVec3(j, out), (void)0) }
void ComponentData::Get(const char* key, Color& out) const { DG_FIELD(ReadColor(j, out), (void)0) }
void ComponentData::Get(const char* key, std::vector<std::string>& out) const {
  // A list that is present replaces the old contents. Elements of another type are dropped without
  // a message, so ["a", 1, "b"] gives two entries and later indices shift. The numeric lists below
  // follow the same rule.
  DG_FIELD(j.is_array(), out.clear(); for (auto& e : j) if (e.is_string()) out.push_back(e.get<std::string>()))
}
void ComponentData::Get(const char* key, std::vector<int>& out) const {
  DG_FIELD(j.is_array(), out.clear(); for (auto& e : j) if (e.is_number()) out.push_back(e.get<int>()))
}
void ComponentData::Get(const char* key, std::vector<float>& out) const {
  DG_FIELD(j.is_array(), out.clear(); for (auto& e : j) if (e.is_number()) out.push_back(e.get<float>()))
}
#undef DG_FIELD

void ComponentData::RefWith(const char* key, std::function<void(GameObject*)> assign) const {
  // Unlike Get, a value of the wrong type is ignored without a message, and assign is not called.
  if (!Has(key) || !fields_[key].is_string()) return;
  // During a build the root and source are taken from the context now, while they still belong to
  // the template being read.
  PendingRef r{
      &owner_, context_ ? context_->templateRoot : nullptr, {fields_[key].get<std::string>()}, false, std::move(assign),
      nullptr, context_ ? context_->source : std::string()};
  SubmitRef(context_, owner_, std::move(r));
}

void ComponentData::RefListWith(const char* key, std::function<void(std::vector<GameObject*>)> assign) const {
  if (!Has(key) || !fields_[key].is_array()) return;
  std::vector<std::string> paths;
  // Entries that are not strings are dropped here, whereas a string path that finds no object
  // keeps its place as null.
  for (auto& e : fields_[key])
    if (e.is_string()) paths.push_back(e.get<std::string>());
  PendingRef r{&owner_,           context_ ? context_->templateRoot : nullptr, std::move(paths), true, nullptr,
               std::move(assign), context_ ? context_->source : std::string()};
  SubmitRef(context_, owner_, std::move(r));
}

void ComponentData::Ref(const char* key, GameObject*& out) const {
  // The lambda holds a reference to out and during a build runs only in Finish, so out must
  // outlive the build. A member of the component fits; a local variable of Deserialize would be
  // gone by then.
  RefWith(key, [&out](GameObject* o) { out = o; });
}
void ComponentData::Ref(const char* key, RectTransform*& out) const {
  // The null test is needed because Resolve passes null for a path that finds nothing.
  RefWith(key, [&out](GameObject* o) { out = o ? &o->transform() : nullptr; });
}
void ComponentData::RefList(const char* key, std::vector<GameObject*>& out) const {
  RefListWith(key, [&out](std::vector<GameObject*> objs) { out = std::move(objs); });
}

// ---------------------------------------------------------------- building

namespace {

// Applies just the keys that are present, so it serves for a new object as well as for an instance
// or override that changes part of an existing rectangle. The order matters: the named anchor
// comes first, then the explicit values that may replace parts of it.
void ApplyRect(const json& r, RectTransform& t) {
  if (!r.is_object()) return;
  bool sized = r.contains("size");
  if (r.contains("anchor") && r["anchor"].is_string()) {
    const std::string a = r["anchor"].get<std::string>();
    struct Preset {
      const char* name;
      Vec2 min, max;
    };
    static const Preset kPresets[] = {
        {"center", {0.5f, 0.5f}, {0.5f, 0.5f}},
        {"stretch", {0, 0}, {1, 1}},
        {"top", {0.5f, 1}, {0.5f, 1}},
        {"bottom", {0.5f, 0}, {0.5f, 0}},
        {"left", {0, 0.5f}, {0, 0.5f}},
        {"right", {1, 0.5f}, {1, 0.5f}},
        {"topleft", {0, 1}, {0, 1}},
        {"topright", {1, 1}, {1, 1}},
        {"bottomleft", {0, 0}, {0, 0}},
        {"bottomright", {1, 0}, {1, 0}},
        {"topstretch", {0, 1}, {1, 1}},
        {"bottomstretch", {0, 0}, {1, 0}},
        {"hstretch", {0, 0.5f}, {1, 0.5f}},
        {"vstretch", {0.5f, 0}, {0.5f, 1}},
        {"leftstretch", {0, 0}, {0, 1}},
        {"rightstretch", {1, 0}, {1, 1}},
    };
    bool known = false;
    for (const Preset& p : kPresets)
      if (a == p.name) {
        t.anchorMin = p.min;
        t.anchorMax = p.max;
        known = true;
      }
    if (!known) log::Error("template rect of \"" + t.gameObject().Path() + "\": unknown anchor \"" + a + "\"");
    // With differing anchors the size delta is added to the stretched span, so a stretched axis
    // without a given size is set to 0 to match the parent exactly. "topstretch" on a new object
    // turns the default {100, 100} into {0, 100}: full width, height kept.
    if (!sized) {
      if (t.anchorMin.x != t.anchorMax.x) t.sizeDelta.x = 0;
      if (t.anchorMin.y != t.anchorMax.y) t.sizeDelta.y = 0;
    }
  }
  // These refine a preset given above. The zeroing of the size has already happened, so anchors
  // stretched here leave sizeDelta as it is.
  if (r.contains("anchorMin")) ReadVec2(r["anchorMin"], t.anchorMin);
  if (r.contains("anchorMax")) ReadVec2(r["anchorMax"], t.anchorMax);
  if (r.contains("pivot")) ReadVec2(r["pivot"], t.pivot);
  if (r.contains("pos")) ReadVec2(r["pos"], t.anchoredPosition);
  if (sized) ReadVec2(r["size"], t.sizeDelta);
  if (r.contains("z") && r["z"].is_number()) t.localZ = r["z"].get<float>();
  if (r.contains("rot")) {
    // A single number is a turn about z, the usual case in a flat scene.
    if (r["rot"].is_number()) t.localEulerAngles = {0, 0, r["rot"].get<float>()};
    else ReadVec3(r["rot"], t.localEulerAngles);
  }
  if (r.contains("scale")) {
    const json& s = r["scale"];
    // One number scales x and y and leaves z at 1. For a two-element array ReadVec3 would give z =
    // 0, so the size test puts 1 there instead: [2, 3] becomes {2, 3, 1}.
    if (s.is_number()) t.localScale = {s.get<float>(), s.get<float>(), 1};
    else if (Vec3 v; ReadVec3(s, v)) t.localScale = {v.x, v.y, s.size() > 2 ? v.z : 1.0f};
  }
}

// Returns the first match, so with two components of one type an override reaches the one attached
// earlier.
Component* FindComponentByType(GameObject* o, const std::string& type) {
  for (auto& c : o->components())
    if (c->typeName() == type) return c.get();
  return nullptr;
}

}  // namespace

class TemplateBuilder {
 public:
  TemplateBuilder(World& world, Resources& res, InstantiateContext& ctx) : world_(world), res_(res), ctx_(ctx) {}

  // Builds one entry and its subtree, or returns null with an error logged. A null result means
  // that no object was created for the entry, so callers have nothing to undo; a failed child is
  // left out and its siblings are still built.
  GameObject* Build(const json& j, GameObject* parent, int depth) {
    // The depth grows by one per level of children and per template included, so entries at depths
    // 0 to 32 are built. This is what stops a template that includes itself.
    if (depth > 32) {
      log::Error("template " + ctx_.source + ": templates nest too deep (a template includes itself?)");
      return nullptr;
    }
    if (!j.is_object()) {
      log::Error("template " + ctx_.source + ": an object entry is not a JSON object");
      return nullptr;
    }
    if (j.contains("template") && j["template"].is_string()) return BuildInstance(j, parent, depth);
    // A name that is not text is treated as no name, as an instance's is.
    GameObject* o = NewObject(
        j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : std::string("GameObject"), parent);
    if (j.contains("rect")) ApplyRect(j["rect"], o->transform());
    // Sets just the object's own flag. Whether it is active in the hierarchy also depends on its
    // ancestors and is worked out in Finish.
    if (j.contains("active") && j["active"].is_boolean()) o->activeSelf_ = j["active"].get<bool>();
    if (j.contains("components") && j["components"].is_array())
      for (const json& c : j["components"]) AddComponent(o, c);
    if (j.contains("children") && j["children"].is_array())
      for (const json& c : j["children"]) Build(c, o, depth + 1);
    return o;
  }

 private:
  GameObject* NewObject(std::string name, GameObject* parent) {
    GameObject* o = world_.CreateObject(std::move(name), parent);
    // Keeps the object marked as under construction and inactive until Finish, when its fields and
    // references are in place.
    o->building_ = true;
    o->activeInHierarchy_ = false;
    built_.push_back(o);
    if (rootPending_) {  // the first object of a template is the "~" of its references
      ctx_.templateRoot = o;
      rootPending_ = false;
    }
    return o;
  }

  void AddComponent(GameObject* o, const json& c) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      log::Error("template " + ctx_.source + ": a component of \"" + o->Path() + "\" has no \"type\"");
      return;
    }
    std::string type = c["type"].get<std::string>();
    std::unique_ptr<Component> comp = ComponentRegistry::Instance().Create(type);
    if (!comp) {
      log::Error("template " + ctx_.source + ": unknown component type \"" + type + "\" on \"" + o->Path() + "\"");
      return;
    }
    Component* raw = o->AttachComponent(std::move(comp), type);
    // Set before Deserialize, so the component already has its enabled state when it reads its
    // fields.
    if (c.contains("enabled") && c["enabled"].is_boolean()) raw->enabled_ = c["enabled"].get<bool>();
    // Passing the context makes references wait in the queue, so a component may name siblings or
    // children that are built after it.
    raw->Deserialize(ComponentData(c, *o, &ctx_));
  }

  // Builds the named template, then lays the entry's own keys over the result: name, rect and
  // active first, then added components, overrides and extra children.
  GameObject* BuildInstance(const json& j, GameObject* parent, int depth) {
    std::string path = j["template"].get<std::string>();
    const json* t = res_.LoadJson(path);
    if (!t) return nullptr;
    // The nested build replaces both values, so they are saved here and put back before the null
    // check below, whether or not it succeeded.
    GameObject* savedRoot = ctx_.templateRoot;
    std::string savedSource = ctx_.source;
    ctx_.source = path;
    // Makes the first object created by the nested build the "~" of that template's references.
    rootPending_ = true;
    GameObject* o = Build(*t, parent, depth + 1);
    rootPending_ = false;
    ctx_.templateRoot = savedRoot;
    ctx_.source = savedSource;
    if (!o) return nullptr;
    if (j.contains("name") && j["name"].is_string()) o->SetName(j["name"].get<std::string>());
    if (j.contains("rect")) ApplyRect(j["rect"], o->transform());
    if (j.contains("active") && j["active"].is_boolean()) o->activeSelf_ = j["active"].get<bool>();
    // Components the instance adds on top of the template's own, after them; like the
    // overrides, their references start from the instance's root, which is their "~".
    if (j.contains("components") && j["components"].is_array()) {
      GameObject* saved = ctx_.templateRoot;
      ctx_.templateRoot = o;
      for (const json& c : j["components"]) AddComponent(o, c);
      ctx_.templateRoot = saved;
    }
    if (j.contains("overrides") && j["overrides"].is_object()) {
      for (auto& [childPath, byType] : j["overrides"].items()) {
        // Looked up after the instance's added components but before its extra children, so an
        // override can reach the former and not the latter.
        GameObject* target = childPath == "." ? o : o->Find(childPath);
        if (!target) {
          log::Error("template " + ctx_.source + ": override path \"" + childPath + "\" not found in " + path);
          continue;
        }
        if (!byType.is_object()) continue;
        for (auto& [type, fields] : byType.items()) {
          // "active", "rect" and "name" address the object itself; other keys are taken as
          // component type names.
          if (type == "active" && fields.is_boolean()) {
            target->activeSelf_ = fields.get<bool>();
            continue;
          }
          if (type == "rect") {
            ApplyRect(fields, target->transform());
            continue;
          }
          if (type == "name" && fields.is_string()) {
            target->SetName(fields.get<std::string>());
            continue;
          }
          Component* comp = FindComponentByType(target, type);
          if (!comp) {
            log::Error("template " + ctx_.source + ": override of \"" + childPath + "\" names component \"" + type +
                       "\" that it does not have");
            continue;
          }
          GameObject* saved = ctx_.templateRoot;
          // By now the source is the including file again, so errors name the file the override is
          // written in, while "~" is pointed at the instance's root for this call.
          ctx_.templateRoot = o;
          comp->Deserialize(ComponentData(fields, *target, &ctx_));
          ctx_.templateRoot = saved;
        }
      }
    }
    if (j.contains("children") && j["children"].is_array())
      for (const json& c : j["children"]) Build(c, o, depth + 1);
    return o;
  }

 public:
  // Ends the build: references resolved first (every field in place), then the objects
  // join the world's lifecycle, parents before children.
  void Finish(const std::vector<GameObject*>& roots) {
    // Callbacks run while the objects are still marked as building, before any of them is made
    // active.
    ctx_.ResolveAll();
    // The marks are removed from the whole build first, so that activating one root does not meet
    // another one still under construction.
    for (GameObject* o : built_) o->building_ = false;
    for (GameObject* r : roots) {
      GameObject* p = r->parent();
      r->activeInHierarchy_ = false;
      // A root without a parent counts as having an active one; under an inactive parent the new
      // subtree stays inactive.
      r->UpdateActiveInHierarchy(p ? p->activeInHierarchy() : true);
    }
  }

  // The objects of the whole build, nested templates included, in creation order.
  std::vector<GameObject*> built_;
  // True while the next object created is to become the "~" root. It starts true for the first
  // root, and LoadScene sets it again for later ones.
  bool rootPending_ = true;

 private:
  World& world_;
  Resources& res_;
  InstantiateContext& ctx_;
};

// ---------------------------------------------------------------- Resources

Resources::Resources(World& world, std::string root) : world_(world), root_(std::move(root)) {}
Resources::~Resources() = default;

std::string Resources::FilePath(std::string_view relative) const { return root_ + "/" + std::string(relative); }

bool Resources::Exists(std::string_view path) const {
  return std::filesystem::exists(FilePath(std::string(path) + ".json"));
}

const json* Resources::LoadJson(std::string_view path) {
  // Only successful loads are cached, so a missing or invalid file is tried and logged again on
  // the next request.
  if (auto it = cache_.find(path); it != cache_.end()) return it->second.get();
  std::string file = FilePath(std::string(path) + ".json");
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log::Error("resource \"" + std::string(path) + "\" not found (" + file + ")");
    return nullptr;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  // The arguments mean no callback, no exceptions and comments allowed. A syntax error therefore
  // yields a discarded value, tested below, instead of a throw.
  json parsed = json::parse(buf.str(), nullptr, false, true);
  if (parsed.is_discarded()) {
    log::Error("resource \"" + std::string(path) + "\" is not valid JSON (" + file + ")");
    return nullptr;
  }
  auto& slot = cache_[std::string(path)];
  // The document lives in its own heap allocation, so its address holds when the cache grows.
  // BuildInstance depends on this: it is still walking one template while nested ones are loaded.
  slot = std::make_unique<json>(std::move(parsed));
  return slot.get();
}

GameObject* Resources::InstantiateJson(const json& object, GameObject* parent, std::string_view source) {
  InstantiateContext ctx(world_);
  ctx.source = std::string(source);
  TemplateBuilder builder(world_, *this, ctx);
  GameObject* root = builder.Build(object, parent, 0);
  // Nothing was created in this case, so Finish can be skipped.
  if (!root) return nullptr;
  builder.Finish({root});
  return root;
}

GameObject* Resources::Instantiate(std::string_view path, GameObject* parent) {
  const json* t = LoadJson(path);
  return t ? InstantiateJson(*t, parent, path) : nullptr;
}

bool Resources::LoadScene(int index) {
  std::string path = "Scenes/" + std::to_string(index);
  const json* s = LoadJson(path);
  if (!s || !s->contains("roots") || !(*s)["roots"].is_array()) {
    log::Error("scene " + std::to_string(index) + ": " + FilePath(path + ".json") + " has no \"roots\" array");
    return false;
  }
  // One context and one builder serve all roots, and Finish runs after the last of them, so a "/"
  // path in one root can name an object in a later one.
  InstantiateContext ctx(world_);
  ctx.source = path;
  TemplateBuilder builder(world_, *this, ctx);
  std::vector<GameObject*> roots;
  for (const json& r : (*s)["roots"]) {
    // Gives this root its own "~" instead of the previous root's.
    builder.rootPending_ = true;
    // A root that fails is skipped and the rest still load; the scene counts as loaded even if
    // none remain.
    if (GameObject* o = builder.Build(r, nullptr, 0)) roots.push_back(o);
  }
  builder.Finish(roots);
  return true;
}

}  // namespace dg
