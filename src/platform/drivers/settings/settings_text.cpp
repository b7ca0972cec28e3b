#include "platform/drivers/settings/settings_text.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace dg::settings_text {

bool ReadWhole(const std::string& path, std::string* text, std::string* why) {
  // A folder opens like a file and only fails at the first read, with an exception from
  // the stream buffer: refuse it before.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    *why = std::strerror(EISDIR);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = std::strerror(errno);
    return false;
  }
  try {
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception& e) {
    // Any other read error (a device, an I/O fault) is reported in the same way.
    *why = e.what();
    return false;
  }
  return true;
}

std::string KeyAtLine(const std::string& text, size_t lineNumber) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (lineNumber == 0 || lineNumber > lines.size()) return {};
  auto trim = [](std::string s) {
    const char* space = " \t\r";
    s.erase(0, s.find_first_not_of(space));
    s.erase(s.find_last_not_of(space) + 1);
    return s;
  };
  std::string table;
  for (size_t n = lineNumber - 1; n-- > 0;) {
    std::string l = trim(lines[n]);
    if (!l.empty() && l.front() == '[') {
      // A header without a name ("[" or "[[" alone) names no table.
      size_t open = l.find_first_not_of('[');
      if (open != std::string::npos) {
        size_t close = l.find(']', open);
        table = trim(l.substr(open, close == std::string::npos ? std::string::npos : close - open));
      }
      break;
    }
  }
  const std::string& line = lines[lineNumber - 1];
  size_t eq = line.find('=');
  if (eq == std::string::npos) return {};
  std::string key = trim(line.substr(0, eq));
  if (key.empty() || key.front() == '[' || key.front() == '#') return {};
  return table.empty() ? key : table + "." + key;
}

}  // namespace dg::settings_text
