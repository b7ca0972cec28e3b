/*
 * Writes a settings file, launches the real server executable on it in a child process, and
 * follows it through its output files. The parent shares no pipe with the child, so readiness and
 * later events are found by polling the log for text, for up to twenty seconds. The caller owns
 * the child and must end and reap it.
 */
#include "accountd_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/drivers/net/test_pki.h"

namespace dg::test {

using namespace std::chrono_literals;

std::string WriteServerSettings(const std::string& folder, int port, const std::string& extra,
                                const std::string& database) {
  const auto& pki = SharedTestPki();
  std::string path = folder + "/accountd.toml";
  std::ofstream file(path);
  // `extra` comes last, so callers can append further settings lines; an existing file is
  // replaced, which lets a test change the settings between two starts.
  file << "port = " << port << "\n"
       << "cert = \"" << pki.serverCert << "\"\n"
       << "key = \"" << pki.serverKey << "\"\n"
       << "database = \"" << database << "\"\n"
       << "app_key = \"" << kTestAppKey << "\"\n"
       << "secret = \"" << kTestSecret << "\"\n"
       << extra;
  return path;
}

pid_t SpawnServerProgram(const std::string& settingsPath, const std::string& terminalPath) {
  const std::string program = DG_ACCOUNTD_PATH;
  const pid_t child = fork();
  if (child == 0) {
    if (!terminalPath.empty()) {
      const int fd = open(terminalPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        // Both streams share one open file and so one offset: their lines follow each other rather
        // than overwrite.
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
      }
    }
    execl(program.c_str(), program.c_str(), "--settings", settingsPath.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit keeps the child from running the test process's exit
    // handlers or flushing its copied buffers.
    _exit(127);
  }
  return child;
}

int StartServerProgram(const std::string& settingsPath, const std::string& logPath, pid_t* child,
                       const std::string& terminalPath) {
  *child = SpawnServerProgram(settingsPath, terminalPath);
  // `*child` is already set, so a caller can still end the server when 0 comes back after the
  // deadline.
  if (*child < 0) return 0;
  // The server writes its port into its log once it listens.
  int port = 0;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (port == 0 && std::chrono::steady_clock::now() < deadline) {
    std::ifstream logFile(logPath);
    for (std::string line; std::getline(logFile, line);) {
      const auto at = line.find("serving https://127.0.0.1:");
      if (at != std::string::npos) port = std::stoi(line.substr(at + 26));
    }
    if (port == 0) std::this_thread::sleep_for(10ms);
  }
  return port;
}

std::string FileText(const std::string& path) {
  // A file that does not exist yet reads as empty, which lets WaitForText poll before the server
  // has created it.
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool WaitForText(const std::string& path, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // The whole file is searched each time, so text logged before the call matches at once; wait for
  // words that only the awaited event writes.
  while (FileText(path).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

}  // namespace dg::test
