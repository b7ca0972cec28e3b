/*
 * Translates between key names and InputKey values by scanning one table from the top, so row
 * order decides which name a key gets back.
 */
#include "platform/engine/input_key.h"

#include <utility>

namespace dg {
namespace {

// Keyboard names first: KeyName gives the first name of a key.
constexpr std::pair<std::string_view, InputKey> kNames[] = {
    {"Escape", InputKey::Back},        {"Enter", InputKey::Confirm},  {"Tab", InputKey::Next},
    {"Shift+Tab", InputKey::Previous}, {"Up", InputKey::Up},          {"Down", InputKey::Down},
    {"Left", InputKey::Left},          {"Right", InputKey::Right},    {"Backspace", InputKey::StepBack},
    {"F11", InputKey::Fullscreen},     {"PadB", InputKey::Back},      {"PadA", InputKey::Confirm},
    {"PadX", InputKey::StepBack},      {"PadUp", InputKey::Up},       {"PadDown", InputKey::Down},
    {"PadLeft", InputKey::Left},       {"PadRight", InputKey::Right},
};

}  // namespace

std::optional<InputKey> KeyFromName(std::string_view name) {
  for (const auto& [text, key] : kNames)
    if (text == name) return key;
  return std::nullopt;
}

std::string KeyName(InputKey key) {
  // Back is listed as "Escape" and later as "PadB"; stopping at the first match gives "Escape",
  // even for a key read from "PadB".
  for (const auto& [text, k] : kNames)
    if (k == key) return std::string(text);
  return "";
}

}  // namespace dg
