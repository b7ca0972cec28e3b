#pragma once
// The one style of the game's JSON assets (templates, scenes, data):
//   - keys stay in the order the file has them;
//   - two spaces per level; ": " after a key, ", " between items written on one line;
//   - an object or array is written on one line, with no spaces inside its brackets, when
//     that line, indent and key and trailing comma included, fits in kLineWidth
//     characters; otherwise each member or element gets a line of its own;
//   - the outermost object or array always opens, so a file starts with "{" or "[" alone;
//   - strings keep their UTF-8 as it is; numbers are written as the reader reads them back;
//   - the file ends with one newline.
// The style depends only on the values, never on how the file was laid out before, so
// formatting twice changes nothing and two layouts of the same data format the same.
// Comments are not JSON and are refused rather than dropped.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace dg::jsonfmt {

inline constexpr size_t kLineWidth = 120;

// The text of `value` in the style.
std::string Format(const nlohmann::ordered_json& value);

// Reads `text` as strict JSON, keeping key order; false with the reader's reason in
// `error` when it is not.
bool Parse(std::string_view text, nlohmann::ordered_json& out, std::string& error);

enum class Mode { Rewrite, Check };

// Formats every .json file named by `paths` (files, or folders searched through, in name
// order). Rewrite mode rewrites the files that are not in the style and names each on
// `report`; check mode leaves them and names each as "PATH: not formatted". Returns 0 when
// every file was (or now is) in the style, 1 when check mode found one that is not, 2 when
// a path is missing or a file cannot be read, is not JSON or cannot be written (each
// named with the reason).
int Run(const std::vector<std::string>& paths, Mode mode, std::ostream& report);

}  // namespace dg::jsonfmt
