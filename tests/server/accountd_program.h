#pragma once
// The account server as its tests start it: a settings file in a test folder (the test
// certificates, one app key and secret), and the real executable run as a child process.
#include <sys/types.h>

#include <string>

namespace dg::test {

inline constexpr const char* kTestAppKey = "12345678901234";
inline constexpr const char* kTestSecret = "AbCdEf123456";

// Writes FOLDER/accountd.toml for `port` (0: any) and `database`, with `extra` lines after
// the usual ones; gives its path.
std::string WriteServerSettings(const std::string& folder, int port, const std::string& extra = "",
                                const std::string& database = "accounts.sqlite");

// Starts the real executable with `settingsPath` as a child process, its terminal's output
// to `terminalPath` when given; gives its pid (-1 when it could not).
pid_t SpawnServerProgram(const std::string& settingsPath, const std::string& terminalPath = "");

// Starts the real executable with `settingsPath` as a child process and gives the port it
// serves on, read from its log at `logPath` (0: it never said; `child` is set either way).
// What a person running it would see in the terminal goes to `terminalPath`, when given.
int StartServerProgram(const std::string& settingsPath, const std::string& logPath, pid_t* child,
                       const std::string& terminalPath = "");

// Waits (twenty seconds at most) until the file at `path` holds `text`; false if it never did.
bool WaitForText(const std::string& path, const std::string& text);

// The whole text of the file at `path` ("" when there is none).
std::string FileText(const std::string& path);

}  // namespace dg::test
