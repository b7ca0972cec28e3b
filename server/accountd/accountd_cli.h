#pragma once
// The command line of diamondgrove-accountd:
//   diamondgrove-accountd --settings FILE [--log-level LEVEL | --verbose]
//                                     serve until SIGINT/SIGTERM; SIGHUP re-reads FILE
//   diamondgrove-accountd --help | --version
//   diamondgrove-accountd admin --settings FILE switch cash-out on|off
//   diamondgrove-accountd admin --settings FILE blacklist add|remove UID
//   diamondgrove-accountd admin --settings FILE force-version VERSION [URL]   ("" clears)
//   diamondgrove-accountd admin --settings FILE show UID
// Admin commands change the database the servers share (an SQLite file or a PostgreSQL
// URL, from the settings), so every running server answers the change within a second,
// without a restart.
#include <ostream>
#include <string>
#include <vector>

namespace dg::accountd {

// Runs the command in `args` (without the program name). Returns the exit code: 0 done,
// 1 the command failed (unknown uid, unreadable settings, database error), 2 bad usage
// (a line saying what was wrong, then the usage, is written to err; --help writes the
// usage to out).
int RunAccountd(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The admin commands alone (`args` after "admin"), for tests and tools.
int RunAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace dg::accountd
