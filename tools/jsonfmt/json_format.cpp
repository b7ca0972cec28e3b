/*
 * Parses JSON files and prints them back in one fixed layout. Run first gathers the files, then
 * reads, parses and formats each one and compares the result with the original text, so a file
 * already in the style is never written. Write does the layout by recursion, asking OneLine for
 * the compact form of each value before deciding whether to open it. A failing file is reported
 * and the others are still handled.
 */
#include "jsonfmt/json_format.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

namespace dg::jsonfmt {
namespace {

using nlohmann::ordered_json;
namespace fs = std::filesystem;

// Characters as a reader sees them: UTF-8 continuation bytes do not count.
size_t Width(std::string_view s) {
  // Continuation bytes have the form 10xxxxxx, so "é" (C3 A9) counts as one: only its first byte
  // passes the test.
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string Scalar(const ordered_json& v) { return v.dump(-1, ' ', false); }

// Only a container with something in it can be spread over lines; empty ones and scalars are
// written whole.
bool Opens(const ordered_json& v) { return (v.is_object() || v.is_array()) && !v.empty(); }

// `v` on one line.
std::string OneLine(const ordered_json& v) {
  if (!Opens(v)) return v.is_object() ? "{}" : v.is_array() ? "[]" : Scalar(v);
  std::string out(1, v.is_object() ? '{' : '[');
  bool first = true;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (!first) out += ", ";
    first = false;
    if (v.is_object()) out += Scalar(it.key()) + ": ";
    out += OneLine(*it);
  }
  out += v.is_object() ? '}' : ']';
  return out;
}

// Appends `v`, whose line already holds `used` characters and will end with `tail` more.
void Write(std::string& out, const ordered_json& v, size_t indent, size_t used, size_t tail, bool mayStayOnOneLine) {
  std::string line = OneLine(v);
  // With 10 characters used and a comma to follow, a 109-character value still fits (10 + 109 + 1
  // = 120), while one of 110 is opened.
  if (!Opens(v) || (mayStayOnOneLine && used + Width(line) + tail <= kLineWidth)) {
    out += line;
    return;
  }
  const std::string inner(indent + 2, ' ');
  out += v.is_object() ? "{\n" : "[\n";
  for (auto it = v.begin(); it != v.end(); ++it) {
    const bool last = std::next(it) == v.end();
    std::string head = inner;
    if (v.is_object()) head += Scalar(it.key()) + ": ";
    out += head;
    // The head is all that precedes the value on its line: at indent 2, the key "a" gives 2 + 5 =
    // 7. The tail is the comma, which the last item lacks.
    Write(out, *it, indent + 2, Width(head), last ? 0 : 1, true);
    out += last ? "\n" : ",\n";
  }
  out += std::string(indent, ' ');
  out += v.is_object() ? '}' : ']';
}

bool ReadFile(const fs::path& file, std::string& text) {
  // Binary mode keeps line endings as stored, so a file with CRLF differs from the formatted text.
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  text = buf.str();
  return !in.bad();
}

bool WriteFile(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing before the test makes a failed final flush show in the result.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

std::string Format(const ordered_json& value) {
  std::string out;
  // The false forces a non-empty outermost container open, however short it is.
  Write(out, value, 0, 0, 0, false);
  out += '\n';
  return out;
}

bool Parse(std::string_view text, ordered_json& out, std::string& error) {
  try {
    // The last two arguments make errors throw and comments count as errors.
    out = ordered_json::parse(text.begin(), text.end(), nullptr, true, false);
    return true;
  } catch (const ordered_json::parse_error& e) {
    error = e.what();
    return false;
  }
}

int Run(const std::vector<std::string>& paths, Mode mode, std::ostream& report) {
  std::vector<fs::path> files;
  int result = 0;
  for (const std::string& p : paths) {
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      std::vector<fs::path> found;
      for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") found.push_back(it->path());
      // A search that broke off sets the result to 2, but the files found until then are still
      // processed.
      if (ec) {
        report << p << ": cannot be searched (" << ec.message() << ")\n";
        result = 2;
      }
      // Directory iteration has no fixed order; sorting makes the report repeatable.
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    } else if (fs::is_regular_file(p, ec)) {
      files.emplace_back(p);
    } else {
      report << p << ": no such file or folder\n";
      result = 2;
    }
  }
  for (const fs::path& file : files) {
    std::string text, error;
    ordered_json value;
    if (!ReadFile(file, text)) {
      report << file.string() << ": cannot be read\n";
      result = 2;
      continue;
    }
    if (!Parse(text, value, error)) {
      report << file.string() << ": not valid JSON: " << error << "\n";
      result = 2;
      continue;
    }
    std::string formatted = Format(value);
    if (formatted == text) continue;
    if (mode == Mode::Check) {
      report << file.string() << ": not formatted\n";
      // Taking the maximum keeps an earlier 2 from being lowered to 1.
      result = std::max(result, 1);
    } else if (WriteFile(file, formatted)) {
      report << file.string() << ": formatted\n";
    } else {
      report << file.string() << ": cannot be written\n";
      result = 2;
    }
  }
  return result;
}

}  // namespace dg::jsonfmt
