#include "account/account_test_env.h"

#include "platform/drivers/net/test_pki.h"

namespace dg::test {

ReferenceServer::ReferenceServer() {
  const TestPki& pki = SharedTestPki();
  if (!pki.ok) {
    error_ = "the openssl command could not make the test certificates";
    return;
  }
  folder_ = MakeTempFolder("dg-account-server");
  // Port 0 lets the system pick a free one, reported later by port().
  settings_.port = 0;
  settings_.certPath = pki.serverCert;
  settings_.keyPath = pki.serverKey;
  settings_.databasePath = folder_ + "/accounts.sqlite";
  settings_.appKey = kAppKey;
  settings_.secret = kSecret;
  store_ = accountd::AccountStore::Open(settings_.databasePath, &error_);
  if (!store_) return;
  service_ = std::make_unique<accountd::AccountService>(settings_, *store_, clock_);
  server_ = std::make_unique<accountd::HttpsServer>(settings_, *service_);
  ok_ = server_->Start(&error_);
}

ReferenceServer::~ReferenceServer() { Stop(); }

void ReferenceServer::Stop() {
  // Null after an early constructor failure; the destructor also comes here.
  if (server_) server_->Stop();
}

std::string ReferenceServer::BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port()) + "/"; }

}  // namespace dg::test
