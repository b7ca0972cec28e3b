#pragma once
// A throw-away certificate authority for tests that run HTTPS servers on 127.0.0.1: a CA,
// a server certificate it signed for IP 127.0.0.1, and a second CA that signed nothing the
// server presents. Made once per test program with the openssl command in a temporary
// folder, removed when the program ends.
#include <string>

namespace dg::test {

struct TestPki {
  std::string folder;
  std::string caCert;       // PEM of the CA that signed serverCert
  std::string serverCert;   // PEM, subjectAltName IP:127.0.0.1
  std::string serverKey;    // PEM, unencrypted
  std::string otherCaCert;  // PEM of an unrelated CA
  bool ok = false;          // false when the openssl command failed (see log output)
};

const TestPki& SharedTestPki();

// A fresh empty folder under the system's temporary folder, removed at program end.
std::string MakeTempFolder(const std::string& prefix);

}  // namespace dg::test
