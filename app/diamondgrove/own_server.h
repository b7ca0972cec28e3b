#pragma once
// The game on its own: with no account server in the settings, the program brings up the
// reference server inside itself (server/accountd/embedded_account_server.h) from a
// profile in the player's data folder, and points the settings at it. The simulated ad
// network is then given ids of the form it checks, made for this run, where the settings
// name none: a game that serves itself shows its ads too.
#include <string>

#include "core/game_settings.h"
#include "embedded_account_server.h"

namespace dg {

// Starts `server` from `dataFolder`/server and fills settings.account (address, CA, app key,
// secret) and the empty [ads] ids. False, after an error line in the log, when the server
// did not start; the settings are then left as they were.
bool StartOwnServer(Settings& settings, const std::string& dataFolder, accountd::EmbeddedAccountServer& server);

}  // namespace dg
