#pragma once
// The language the game is shown in: the player's choice in the settings, kept in the store,
// else the system's or the browser's language when the game ships it, else English. Texts
// and numbers (NumberFormat) follow it together.
#include <string>

namespace dg::shown_language {

// Shows the game in the kept or the system's language, reading catalogues from `assetsRoot`.
void Apply(const std::string& assetsRoot);
// The code of the language shown now ("en", "es", "zh-Hans", "ar").
std::string Code();
// Keeps `code` as the player's choice and shows it at once.
void Choose(const std::string& code);
// The shipped language after the shown one (the settings' language button steps through them).
std::string Next();

}  // namespace dg::shown_language
