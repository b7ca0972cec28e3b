/*
 * Makes the certificates for the local HTTPS tests by running the openssl command. Make writes two
 * self-signed CAs and a server certificate signed by the first into a temporary folder;
 * SharedTestPki runs it once and gives each caller the same result. MakeTempFolder records the
 * folders it hands out in a static list, whose destructor deletes them at normal program exit.
 */
#include "platform/drivers/net/test_pki.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "support/temp_folder.h"

namespace dg::test {
namespace {

// Removes every folder handed out when the program ends.
struct TempFolders {
  std::mutex mutex;
  std::vector<std::filesystem::path> folders;
  ~TempFolders() {
    for (const auto& folder : folders) {
      std::error_code ignored;
      // The error_code overload reports failure without throwing, so one folder that can't be
      // deleted neither ends the program nor keeps the rest from being tried.
      std::filesystem::remove_all(folder, ignored);
    }
  }
};

TempFolders& Folders() {
  static TempFolders folders;
  return folders;
}

bool Run(const std::string& command) {
  // The command's own output is discarded, so the line printed on failure is the only trace. The
  // number is the raw status from std::system: on Linux, exit code 1 shows as 256.
  const int rc = std::system((command + " >/dev/null 2>&1").c_str());
  if (rc != 0) std::fprintf(stderr, "test PKI: command failed (%d): %s\n", rc, command.c_str());
  return rc == 0;
}

bool MakeCa(const std::string& folder, const std::string& name, const std::string& subject) {
  return Run(
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
      " -keyout " +
      folder + "/" + name + ".key -out " + folder + "/" + name +
      ".pem"
      " -subj '/CN=" +
      subject +
      "'"
      " -addext basicConstraints=critical,CA:TRUE"
      " -addext keyUsage=critical,keyCertSign,cRLSign");
}

TestPki Make() {
  TestPki pki;
  pki.folder = MakeTempFolder("dg-pki");
  const std::string& f = pki.folder;
  {
    // The inner scope closes the stream, so the file is complete on disk before openssl reads it.
    std::ofstream ext(f + "/server.ext");
    ext << "subjectAltName=IP:127.0.0.1\n"
           "basicConstraints=CA:FALSE\n"
           "keyUsage=critical,digitalSignature,keyEncipherment\n"
           "extendedKeyUsage=serverAuth\n";
  }
  // The order matters: signing needs the CA's key and the server's request. The chain stops at the
  // first failure, leaving ok false, though the paths below are filled in either way.
  pki.ok = MakeCa(f, "ca", "Diamond Grove Test CA") && MakeCa(f, "other-ca", "Diamond Grove Other CA") &&
           Run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
               " -keyout " +
               f + "/server.key -out " + f + "/server.csr -subj '/CN=127.0.0.1'") &&
           Run("openssl x509 -req -in " + f + "/server.csr -CA " + f + "/ca.pem -CAkey " + f +
               "/ca.key -CAcreateserial -days 2 -extfile " + f + "/server.ext -out " + f + "/server.pem");
  pki.caCert = f + "/ca.pem";
  pki.otherCaCert = f + "/other-ca.pem";
  pki.serverCert = f + "/server.pem";
  pki.serverKey = f + "/server.key";
  return pki;
}

}  // namespace

std::string MakeTempFolder(const std::string& prefix) {
  std::string folder = dg::testing::MakeFreshFolder(prefix);
  if (folder.empty()) return {};
  std::lock_guard lock(Folders().mutex);
  Folders().folders.emplace_back(folder);
  return folder;
}

const TestPki& SharedTestPki() {
  static const TestPki pki = Make();
  return pki;
}

}  // namespace dg::test
