#pragma once
// The one rule for the player's state: every change the game makes to the save goes through
// a service (this folder), and changes that belong together — a debit and what it buys, a
// reward and the count it is paid against — commit as one. A kill between two of them
// leaves the save as before the first or after the last, never in between.
//
// Only this folder and the platform's store reach the store itself; scripts/check-store
// fails on a game file outside it that does. Main thread only.
#include <functional>

namespace dg::saved_game {

// Runs `changes`; every stored write it makes, through any service, commits as one when it
// returns. A call inside another joins the one around it.
void InOneCommit(const std::function<void()>& changes);

// Writes what waits for the save file (after the device refused a write), if it takes it now.
void SaveWaiting();

}  // namespace dg::saved_game
