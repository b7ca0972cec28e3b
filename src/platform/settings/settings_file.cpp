// Reading the settings file: every key the game knows, its type and its range, in one
// table; anything else in the file is reported.
#include "platform/log/log.h"
#include "platform/settings/settings.h"
#include "platform/settings/settings_text.h"

#include <toml++/toml.h>

#include <functional>
#include <set>
#include <sstream>
#include <vector>

namespace dg {
namespace {

// Names a node's TOML type for the "found …" half of a fault, with its article so that it drops
// straight into the sentence. The type none leaves the switch and reads "nothing".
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

// The stream's default format drops trailing zeros and keeps six significant digits: 3600.0 reads
// "3600" and 0.1 reads "0.1", where std::to_string would give "3600.000000".
std::string Number(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// Reads one value into the settings; the fault ("must be …, found …") or "".
using Reader = std::function<std::string(const toml::node&, Settings&)>;

// One row of the table of keys: where the value stands in the file, and the reader that checks it
// and stores it.
struct Field {
  // Compared whole by FindField. Each part that ends before a dot also counts as a known table, so
  // a new row makes its tables known by itself.
  std::string path;  // table.key
  // Writes to the settings only after its checks have passed, so a refused value leaves the member
  // as it was.
  Reader read;
};

// The member is reached through `get`, which returns a reference to it. `check` returns "" for a
// good value, or the rest of a sentence that follows the path: "log.level" and "must be one of …"
// make one fault.
template <typename Get>
Field Text(std::string path, Get get, std::function<std::string(const std::string&)> check = {}) {
  // Captures by copy: the reader lives on in the static table long after the arguments of this
  // call are gone.
  return {path, [=](const toml::node& node, Settings& s) -> std::string {
            const auto* v = node.as_string();
            if (!v) return path + " must be a string, found " + Found(node);
            // An empty std::function tests false, so a key without a check takes whatever string
            // the file gives, the empty one included.
            if (check) {
              std::string fault = check(v->get());
              if (!fault.empty()) return path + " " + fault;
            }
            get(s) = v->get();
            return {};
          }};
}

// Both bounds are allowed values. Choose them to fit the member's own type, since the value is
// narrowed to that type once it is in range.
template <typename Get>
Field Integer(std::string path, Get get, int64_t min, int64_t max) {
  return {path, [=](const toml::node& node, Settings& s) -> std::string {
            const auto* v = node.as_integer();
            if (!v) return path + " must be an integer, found " + Found(node);
            // Compared in the file's 64 bits before the cast; the other way round, a huge value
            // could wrap into the range and pass.
            if (v->get() < min || v->get() > max)
              return path + " must be between " + std::to_string(min) + " and " + std::to_string(max) +
                     ", found " + std::to_string(v->get());
            get(s) = static_cast<std::remove_reference_t<decltype(get(s))>>(v->get());
            return {};
          }};
}

// A number: integers are welcome too ("latency_seconds = 2").
template <typename Get>
Field Real(std::string path, Get get, double min, double max) {
  return {path, [=](const toml::node& node, Settings& s) -> std::string {
            // A node has a single type, so at most one of the two casts below fills this; still
            // empty means the value is no number at all.
            std::optional<double> v;
            if (const auto* f = node.as_floating_point()) v = f->get();
            if (const auto* i = node.as_integer()) v = static_cast<double>(i->get());
            if (!v) return path + " must be a number, found " + Found(node);
            // Each comparison with nan is false, so only this negated form catches it; `*v < min
            // || *v > max` would let it through. TOML can spell inf as well, which fails against
            // the finite bounds.
            if (!(*v >= min && *v <= max))  // also refuses nan
              return path + " must be between " + Number(min) + " and " + Number(max) + ", found " +
                     Number(*v);
            get(s) = *v;
            return {};
          }};
}

// Takes TOML's own booleans only: 1 or a quoted "true" is refused, not converted.
template <typename Get>
Field Flag(std::string path, Get get) {
  return {path, [=](const toml::node& node, Settings& s) -> std::string {
            const auto* v = node.as_boolean();
            if (!v) return path + " must be true or false, found " + Found(node);
            get(s) = v->get();
            return {};
          }};
}

// Builds a check for Text. The comparison is exact, so with the choices of log.level "Info" is
// refused while "info" passes. The returned function holds its own copy of the choices.
std::function<std::string(const std::string&)> OneOf(std::vector<std::string> choices) {
  return [choices](const std::string& value) -> std::string {
    for (const std::string& c : choices)
      if (value == c) return {};
    std::string list;
    // Each round adds an opening quote, the choice and a closing quote, with a comma before all
    // but the first: "debug", "info".
    for (const std::string& c : choices) list += (list.empty() ? "\"" : ", \"") + c + "\"";
    return "must be one of " + list + ", found \"" + value + "\"";
  };
}

std::string HttpsAddress(const std::string& value) {
  if (value.rfind("https://", 0) == 0 && value.size() > 8) return {};
  return "must be an https:// address, found \"" + value + "\"";
}

// The `auto&` return type matters: with plain `auto` the lambda would hand back a copy, and the
// value read would never reach the settings.
#define DG_AT(member) [](Settings& s) -> auto& { return s.member; }

// Makes the two rows of one simulated ad format. For "banner" they are
// "ads.simulated.banner.fill_rate" and "ads.simulated.banner.latency_seconds". `get` picks the
// format's struct, and the lambdas below pick the member inside it.
std::vector<Field> SimulatedFormatFields(const std::string& name,
                                         Settings::SimulatedFormat& (*get)(Settings&)) {
  const std::string base = "ads.simulated." + name;
  return {Real(base + ".fill_rate", [get](Settings& s) -> auto& { return get(s).fill_rate; }, 0.0, 1.0),
          Real(base + ".latency_seconds", [get](Settings& s) -> auto& { return get(s).latency_seconds; },
               0.0, 600.0)};
}

// Every key the game reads. Add a key here, in settings.h and in config/example.toml.
const std::vector<Field>& Fields() {
  // Built at the first call and not changed afterwards, so the pointers FindField hands out stay
  // valid.
  static const std::vector<Field> fields = [] {
    std::vector<Field> f = {
        Text("account.base_url", DG_AT(account.base_url), HttpsAddress),
        Text("account.app_key", DG_AT(account.app_key)),
        Text("account.secret", DG_AT(account.secret)),
        Text("account.ca_bundle", DG_AT(account.ca_bundle)),
        Integer("account.connect_timeout_seconds", DG_AT(account.connect_timeout_seconds), 1, 3600),
        Integer("account.request_timeout_seconds", DG_AT(account.request_timeout_seconds), 1, 3600),
        Integer("account.max_body_bytes", DG_AT(account.max_body_bytes), 1, int64_t{1} << 30),
        Text("account.version", DG_AT(account.version)),
        Text("network.reachability_host", DG_AT(network.reachability_host)),
        Integer("network.ping_timeout_seconds", DG_AT(network.ping_timeout_seconds), 1, 600),
        Text("ads.mediation_app_id", DG_AT(ads.mediation_app_id)),
        Text("ads.mediation_app_key", DG_AT(ads.mediation_app_key)),
        Text("ads.rewarded_placement", DG_AT(ads.rewarded_placement)),
        Text("ads.interstitial_placement", DG_AT(ads.interstitial_placement)),
        Text("ads.banner_placement", DG_AT(ads.banner_placement)),
        Text("ads.native_placement", DG_AT(ads.native_placement)),
        Text("ads.region", DG_AT(ads.region)),
        Text("ads.custom_data_key", DG_AT(ads.custom_data_key)),
        Text("ads.custom_data_value", DG_AT(ads.custom_data_value)),
        Text("ads.channel", DG_AT(ads.channel)),
        Text("ads.sub_channel", DG_AT(ads.sub_channel)),
        Real("ads.simulated.video_seconds", DG_AT(ads.simulated.video_seconds), 0.1, 3600.0),
        Flag("ads.simulated.reward_before_close", DG_AT(ads.simulated.reward_before_close)),
        Text("analytics.app_key", DG_AT(analytics.app_key)),
        Text("analytics.channel", DG_AT(analytics.channel)),
        Text("data.folder", DG_AT(data.folder)),
        Text("log.level", DG_AT(log.level), OneOf({"debug", "info", "warning", "error"})),
        Text("log.file", DG_AT(log.file)),
        Flag("game.debug", DG_AT(game.debug)),
    };
    auto add = [&f](std::vector<Field> more) { f.insert(f.end(), more.begin(), more.end()); };
    // These lambdas capture nothing, which lets them convert to the plain function pointer that
    // SimulatedFormatFields takes; one with a capture would not compile here.
    add(SimulatedFormatFields("rewarded", [](Settings& s) -> auto& { return s.ads.simulated.rewarded; }));
    add(SimulatedFormatFields("interstitial",
                              [](Settings& s) -> auto& { return s.ads.simulated.interstitial; }));
    add(SimulatedFormatFields("banner", [](Settings& s) -> auto& { return s.ads.simulated.banner; }));
    add(SimulatedFormatFields("native", [](Settings& s) -> auto& { return s.ads.simulated.native; }));
    return f;
  }();
  return fields;
}

#undef DG_AT

// A plain scan in table order; null means the game does not know the key. The path of a table
// gives null too, which is why ReadTable asks IsKnownTable first.
const Field* FindField(const std::string& path) {
  for (const Field& f : Fields())
    if (f.path == path) return &f;
  return nullptr;
}

// Every table that holds known keys: "account", "ads", "ads.simulated", …
bool IsKnownTable(const std::string& path) {
  static const std::set<std::string> tables = [] {
    std::set<std::string> t;
    // Cuts each path at each of its dots: "ads.simulated.banner.fill_rate" adds "ads",
    // "ads.simulated" and "ads.simulated.banner". The set drops the repeats from rows that share a
    // table.
    for (const Field& f : Fields())
      for (size_t dot = f.path.find('.'); dot != std::string::npos; dot = f.path.find('.', dot + 1))
        t.insert(f.path.substr(0, dot));
    return t;
  }();
  return tables.count(path) > 0;
}

// Handed down through the recursion of ReadTable. Errors are gathered instead of stopping at the
// first, so one load tells the player everything that needs correcting.
struct Reading {
  std::string file;
  std::vector<std::string> errors;

  std::string At(const toml::source_region& where) const {
    return "settings file " + file + " line " + std::to_string(where.begin.line);
  }
};

// Walks the document depth first, with `prefix` as the dotted path of the table at hand. An entry
// is a known table to enter, a known key to read, or unknown. Unknown entries are only warned
// about; wrong types and values become errors, which make the load fail.
void ReadTable(const toml::table& table, const std::string& prefix, Settings& s, Reading& r) {
  for (auto&& [key, node] : table) {
    const std::string path = prefix.empty() ? std::string(key.str()) : prefix + "." + std::string(key.str());
    // Tables are tested before keys, so `ads = 3` is an error about a table, not a warning about
    // an unknown key.
    if (IsKnownTable(path)) {
      if (const toml::table* inner = node.as_table())
        ReadTable(*inner, path, s, r);
      else
        r.errors.push_back(r.At(key.source()) + ": " + path + " must be a table, found " + Found(node));
      continue;
    }
    const Field* field = FindField(path);
    // An unknown table gets this one warning and is not entered, so the keys inside it draw none
    // of their own.
    if (!field) {
      log::Warning(r.At(key.source()) + ": unknown " + (node.is_table() ? "table " : "key ") + path +
                   " (ignored)");
      continue;
    }
    std::string fault = field->read(node, s);
    if (!fault.empty()) r.errors.push_back(r.At(key.source()) + ": " + fault);
  }
}

// The parser's message on one line: control characters it quotes are shown escaped.
std::string OneLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    // The cast below matters where char is signed: the bytes of a UTF-8 character from 0x80 up
    // would be negative there, fall under 0x20 and turn into question marks.
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (static_cast<unsigned char>(c) < 0x20) out += '?';
    else out += c;
  }
  return out;
}

}  // namespace

// Reads the whole file, parses it, then fills a fresh Settings; a failure at any of the three
// gives nullopt and the reason in *error. On success *error is left untouched, so callers should
// go by the result. `error` may be null.
std::optional<Settings> Settings::Load(const std::string& path, std::string* error) {
  auto fail = [&](std::string message) -> std::optional<Settings> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  std::string text, why;
  if (!settings_text::ReadWhole(path, &text, &why)) return fail("cannot read settings file " + path + ": " + why);

  toml::table document;
  try {
    document = toml::parse(text, path);
  } catch (const toml::parse_error& e) {
    const size_t line = e.source().begin.line;
    // Names the key beside the position when one is found for that line; otherwise that part of
    // the message is left out.
    std::string key = settings_text::KeyAtLine(text, line);
    return fail("settings file " + path + " line " + std::to_string(line) + ", column " +
                std::to_string(e.source().begin.column) + (key.empty() ? "" : " (key " + key + ")") +
                ": not valid TOML: " + OneLine(e.description()));
  }

  // Starts from the values a new Settings has, which is what keys absent from the file keep.
  Settings settings;
  Reading reading{path, {}};
  ReadTable(document, "", settings, reading);
  // One bad value refuses the whole file: the half-filled settings are dropped, and the faults are
  // joined one to a line.
  if (!reading.errors.empty()) {
    std::string all;
    for (const std::string& e : reading.errors) all += (all.empty() ? "" : "\n") + e;
    return fail(all);
  }
  return settings;
}

}  // namespace dg
