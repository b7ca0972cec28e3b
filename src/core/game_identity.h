#pragma once
// The game's identity, in one place: the product name people see (window title, analytics
// channel), the name the game gives itself on the network (User-Agent, reachability echo)
// and the folder its per-install files live in. The program hands it to the engine at
// start (host().app, the renderer, the HTTP client, the ping).
#include "platform/host/app_identity.h"

namespace dg {

const AppIdentity& GameIdentity();

}  // namespace dg
