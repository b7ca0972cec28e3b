#pragma once
// The raw text of a settings file and where in it a parse error sits: shared by the game's
// settings and the account server's, so that both refuse a bad file with the same clear
// words instead of stopping on an exception.
#include <cstddef>
#include <string>

namespace dg::settings_text {

// The whole file at path into *text. False with the reason in *why ("Is a directory",
// "No such file or directory", …) when it is not a readable file.
bool ReadWhole(const std::string& path, std::string* text, std::string* why);

// The key a parse error on line `lineNumber` (1-based) sits on, from the raw text: the
// nearest [table] header above the line, and the name before '=' on it. Empty when the
// line holds no key.
std::string KeyAtLine(const std::string& text, size_t lineNumber);

}  // namespace dg::settings_text
