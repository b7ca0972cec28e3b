// The game's settings file (TOML): any text is either read or refused with a message.
#include "fuzz_support.h"
#include "core/game_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static dg::fuzz::ScratchFile file("settings.toml");
  static const bool quiet = (dg::fuzz::QuietLog(), true);
  (void)quiet;
  std::string error;
  const auto settings = dg::Settings::Load(file.Write(dg::fuzz::Text(data, size)), &error);
  dg::fuzz::Require(settings.has_value() || !error.empty(), "a refused settings file says why");
  return 0;
}
