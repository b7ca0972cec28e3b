#pragma once
// A generic reader of TOML settings files: the program lists the keys it knows, each as
// "table.key" with a typed reader bound to where the value goes; the reader fills them
// from the file. A key the program does not know is logged as a warning naming
// table.key, the file and the line, and ignored. A file that is not valid TOML, or a value
// of the wrong type or out of range, fails the load with an error naming the file, the
// line and the key (and what was expected); every such fault is listed, one per line.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dg {

// One value as the file holds it.
struct SettingValue {
  enum class Kind { Text, Integer, Real, Flag, Other };
  Kind kind = Kind::Other;
  std::string text;
  int64_t integer = 0;
  double real = 0;
  bool flag = false;
  std::vector<SettingValue> items;  // a list's values, each as above (Kind::Other for the list)
  std::string found;                // what it is, for faults: "a string", "an integer", "a table", …
};

// A known key: its path ("server.address") and what to do with its value. The reader
// answers the fault ("server.address must be …, found …") or "" when it took the value.
struct SettingKey {
  std::string path;
  std::function<std::string(const SettingValue&)> read;
};

// A further rule for a text: the fault ("must be one of …, found …") or "".
using TextCheck = std::function<std::string(const std::string&)>;

SettingKey TextKey(const std::string& path, std::string& out, const TextCheck& check = {});
SettingKey IntegerKey(std::string path, int& out, int64_t min, int64_t max);
SettingKey IntegerKey(std::string path, int64_t& out, int64_t min, int64_t max);
SettingKey IntegerKey(std::string path, std::size_t& out, int64_t min, int64_t max);  // min >= 0
// A number: integers are welcome too ("seconds = 2"). NaN is out of any range.
SettingKey RealKey(const std::string& path, double& out, double min, double max);
SettingKey FlagKey(const std::string& path, bool& out);
// A list of non-empty texts ("origins = [\"https://a\", \"https://b\"]").
SettingKey TextListKey(const std::string& path, std::vector<std::string>& out);

// Checks for TextKey: one of the choices; an https:// address; any text but "".
TextCheck OneOf(const std::vector<std::string>& choices);
TextCheck HttpsAddress();
TextCheck NotEmpty();

// Reads the file at `path` into the keys' targets (what the file leaves out keeps its
// value). False with *error as above when the file cannot be read or holds a fault.
// `present`, when given, receives the paths of the known keys the file holds (so that a
// program can tell a required key left out).
bool LoadSettingsFile(const std::string& path, const std::vector<SettingKey>& keys, std::string* error,
                      std::vector<std::string>* present = nullptr);

}  // namespace dg
