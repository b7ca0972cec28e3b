// Reading a settings file against the keys a program knows: their types and ranges come
// with the keys; anything else in the file is reported.
#include "platform/drivers/settings/settings_file.h"

#include "platform/log/log.h"
#include "platform/drivers/settings/settings_text.h"

#include <toml++/toml.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

namespace dg {
namespace {

// These words follow "found" in the faults. TextListKey also compares "an array" literally, so
// changing that text here would make it refuse every list.
std::string Found(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a number with a fraction";
    case toml::node_type::boolean: return "true/false";
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "an array";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date-time";
    case toml::node_type::none: break;
  }
  return "nothing";
}

std::string Number(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// The value of a node as the key readers see it.
SettingValue ValueOf(const toml::node& node) {
  // Kind stays Other for arrays, tables, dates and times; beyond an array's items, only the words
  // in found tell these apart.
  SettingValue v;
  v.found = Found(node);
  if (const auto* t = node.as_string()) {
    v.kind = SettingValue::Kind::Text;
    v.text = t->get();
  } else if (const auto* i = node.as_integer()) {
    v.kind = SettingValue::Kind::Integer;
    v.integer = i->get();
  } else if (const auto* f = node.as_floating_point()) {
    v.kind = SettingValue::Kind::Real;
    v.real = f->get();
  } else if (const auto* b = node.as_boolean()) {
    v.kind = SettingValue::Kind::Flag;
    v.flag = b->get();
  } else if (const auto* list = node.as_array()) {
    for (const toml::node& item : *list) v.items.push_back(ValueOf(item));
  }
  return v;
}

// The keys by path, and every table that holds known keys ("server", "server.limits", …).
struct Keys {
  // Points into the caller's vector, which must outlive this index and stay unchanged meanwhile.
  // Of two keys with the same path, the later one wins.
  std::map<std::string, const SettingKey*> byPath;
  std::set<std::string> tables;

  explicit Keys(const std::vector<SettingKey>& keys) {
    for (const SettingKey& k : keys) {
      byPath[k.path] = &k;
      // Cuts the path at every dot: server.limits.max enters server and server.limits, while a
      // path without a dot enters nothing.
      for (size_t dot = k.path.find('.'); dot != std::string::npos; dot = k.path.find('.', dot + 1))
        tables.insert(k.path.substr(0, dot));
    }
  }
};

// The reader keeps a reference to out, so the target must outlive the key. The bounds are compared
// as int64_t before the cast, so they must themselves fit Int for the stored value to equal the
// one read.
template <class Int>
SettingKey Integer(std::string path, Int& out, int64_t min, int64_t max) {
  return {path, [path, &out, min, max](const SettingValue& v) -> std::string {
            if (v.kind != SettingValue::Kind::Integer) return path + " must be an integer, found " + v.found;
            if (v.integer < min || v.integer > max)
              return path + " must be between " + std::to_string(min) + " and " + std::to_string(max) + ", found " +
                     std::to_string(v.integer);
            out = static_cast<Int>(v.integer);
            return {};
          }};
}

struct Reading {
  std::string file;
  std::vector<std::string> errors;
  std::vector<std::string> present;

  std::string At(const toml::source_region& where) const {
    return "settings file " + file + " line " + std::to_string(where.begin.line);
  }
};

// Walks the tables depth first, extending prefix on the way: max inside [server.limits] is looked
// up as server.limits.max. A fault is noted in r and the walk goes on. toml++ keeps a table's keys
// sorted, so faults come in key order, not line order.
void ReadTable(const toml::table& table, const std::string& prefix, const Keys& keys, Reading& r) {
  for (auto&& [key, node] : table) {
    const std::string path = prefix.empty() ? std::string(key.str()) : prefix + "." + std::string(key.str());
    // Tables are tested before keys, so a path that other known keys lie under is never looked up
    // as a key itself.
    if (keys.tables.count(path)) {
      if (const toml::table* inner = node.as_table()) ReadTable(*inner, path, keys, r);
      else r.errors.push_back(r.At(key.source()) + ": " + path + " must be a table, found " + Found(node));
      continue;
    }
    const auto field = keys.byPath.find(path);
    if (field == keys.byPath.end()) {
      // An unknown table gets one warning and is not entered, so the keys inside it are not
      // reported one by one.
      log::Warning(r.At(key.source()) + ": unknown " + (node.is_table() ? "table " : "key ") + path + " (ignored)");
      continue;
    }
    // Noted before the value is read, so a known key with a refused value still counts as present.
    r.present.push_back(path);
    std::string fault = field->second->read(ValueOf(node));
    if (!fault.empty()) r.errors.push_back(r.At(key.source()) + ": " + fault);
  }
}

// The parser's message on one line: control characters it quotes are shown escaped.
std::string OneLine(std::string_view text) {
  std::string out;
  // The cast to unsigned char below matters where char is signed: UTF-8 bytes from 0x80 up would
  // be negative there and turn into question marks.
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (static_cast<unsigned char>(c) < 0x20) out += '?';
    else out += c;
  }
  return out;
}

}  // namespace

// The check is copied into the reader, while out is held by reference and must outlive the key. It
// is written only after type and check have passed, so a refused text leaves the old value.
SettingKey TextKey(const std::string& path, std::string& out, const TextCheck& check) {
  return {path, [path, &out, check](const SettingValue& v) -> std::string {
            if (v.kind != SettingValue::Kind::Text) return path + " must be a string, found " + v.found;
            if (check) {
              std::string fault = check(v.text);
              if (!fault.empty()) return path + " " + fault;
            }
            out = v.text;
            return {};
          }};
}

SettingKey IntegerKey(std::string path, int& out, int64_t min, int64_t max) {
  return Integer(std::move(path), out, min, max);
}

SettingKey IntegerKey(std::string path, int64_t& out, int64_t min, int64_t max) {
  return Integer(std::move(path), out, min, max);
}

SettingKey IntegerKey(std::string path, std::size_t& out, int64_t min, int64_t max) {
  // A negative minimum is raised to 0; otherwise, with min -5, a -1 in the file would pass and
  // become a huge size_t.
  return Integer(std::move(path), out, std::max<int64_t>(min, 0), max);
}

SettingKey RealKey(const std::string& path, double& out, double min, double max) {
  return {path, [path, &out, min, max](const SettingValue& v) -> std::string {
            // Stays empty for all but the two numeric kinds. An integer 2 becomes 2.0 and meets
            // the same range test.
            std::optional<double> value;
            if (v.kind == SettingValue::Kind::Real) value = v.real;
            if (v.kind == SettingValue::Kind::Integer) value = static_cast<double>(v.integer);
            if (!value) return path + " must be a number, found " + v.found;
            if (!(*value >= min && *value <= max))  // also refuses nan
              return path + " must be between " + Number(min) + " and " + Number(max) + ", found " + Number(*value);
            out = *value;
            return {};
          }};
}

SettingKey FlagKey(const std::string& path, bool& out) {
  return {path, [path, &out](const SettingValue& v) -> std::string {
            if (v.kind != SettingValue::Kind::Flag) return path + " must be true or false, found " + v.found;
            out = v.flag;
            return {};
          }};
}

SettingKey TextListKey(const std::string& path, std::vector<std::string>& out) {
  return {path, [path, &out](const SettingValue& v) -> std::string {
            if (v.found != "an array") return path + " must be a list of strings, found " + v.found;
            // Gathered aside and moved at the end, so one bad item leaves out untouched. A good
            // list replaces the old content, and an empty one clears it.
            std::vector<std::string> texts;
            for (const SettingValue& item : v.items) {
              if (item.kind != SettingValue::Kind::Text || item.text.empty())
                return path + " must hold non-empty strings only, found " +
                       (item.kind == SettingValue::Kind::Text ? std::string("an empty string") : item.found);
              texts.push_back(item.text);
            }
            out = std::move(texts);
            return {};
          }};
}

TextCheck OneOf(const std::vector<std::string>& choices) {
  // The choices are copied into the check, so the caller's vector may go away. The comparison is
  // exact, case included.
  return [choices](const std::string& value) -> std::string {
    for (const std::string& c : choices)
      if (value == c) return {};
    std::string list;
    for (const std::string& c : choices) list += (list.empty() ? "\"" : ", \"") + c + "\"";
    return "must be one of " + list + ", found \"" + value + "\"";
  };
}

TextCheck HttpsAddress() {
  return [](const std::string& value) -> std::string {
    if (value.rfind("https://", 0) == 0 && value.size() > 8) return {};
    return "must be an https:// address, found \"" + value + "\"";
  };
}

TextCheck NotEmpty() {
  return [](const std::string& value) -> std::string { return value.empty() ? "must not be empty" : ""; };
}

bool LoadSettingsFile(const std::string& path, const std::vector<SettingKey>& keys, std::string* error,
                      std::vector<std::string>* present) {
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  std::string text, why;
  if (!settings_text::ReadWhole(path, &text, &why)) return fail("cannot read settings file " + path + ": " + why);

  toml::table document;
  try {
    document = toml::parse(text, path);
  } catch (const toml::parse_error& e) {
    const size_t line = e.source().begin.line;
    // A failed parse leaves no document to ask, so the key is sought in the raw text; when none is
    // found, the message leaves that part out.
    std::string key = settings_text::KeyAtLine(text, line);
    return fail("settings file " + path + " line " + std::to_string(line) + ", column " +
                std::to_string(e.source().begin.column) + (key.empty() ? "" : " (key " + key + ")") +
                ": not valid TOML: " + OneLine(e.description()));
  }

  Reading reading{path, {}, {}};
  // Targets are written during this walk, so a load that ends in false may already have changed
  // some of them.
  ReadTable(document, "", Keys(keys), reading);
  // Filled in even when values were refused, but left untouched when the file could not be read or
  // parsed.
  if (present) *present = reading.present;
  if (!reading.errors.empty()) {
    std::string all;
    for (const std::string& e : reading.errors) all += (all.empty() ? "" : "\n") + e;
    return fail(all);
  }
  return true;
}

}  // namespace dg
