#pragma once
// Who the running program is, as the engine shows it to the world: the window's title,
// the user agent of web requests and the folder for per-install files. The game owns its identity and hands it over at start; the engine
// names no program of its own, so every piece gets these from the program.
#include <string>

namespace dg {

struct AppIdentity {
  std::string productName;     // shown to people: the window title, the analytics channel
  std::string userAgent;       // the User-Agent of every web request; empty: none sent
  std::string dataFolderName;  // the folder under the user's data folder ("mygame")
};

}  // namespace dg
