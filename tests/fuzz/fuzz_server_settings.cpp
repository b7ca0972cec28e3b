// The account server's settings file (TOML): any text is either read or refused with a
// message, and a read one holds what the server cannot start without.
#include "fuzz_support.h"
#include "server_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static dg::fuzz::ScratchFile file("accountd.toml");
  // Unknown keys are warned about, one line each: not the fuzzer's output.
  static const bool quiet = (dg::fuzz::QuietLog(), true);
  (void)quiet;
  std::string error;
  const auto settings = dg::accountd::LoadServerSettings(file.Write(dg::fuzz::Text(data, size)), &error);
  if (!settings) {
    dg::fuzz::Require(!error.empty(), "a refused settings file says why");
    return 0;
  }
  dg::fuzz::Require(!settings->appKey.empty() && !settings->secret.empty(), "app key and secret are set");
  dg::fuzz::Require(settings->port >= 0 && settings->port <= 65535, "the port is a port");
  dg::fuzz::Require(settings->timestampWindowSeconds >= 0, "the timestamp window is not negative");
  dg::fuzz::Require(settings->logRotation.maxBytes >= 4096, "the log rotates at a size it can hold");
  return 0;
}
