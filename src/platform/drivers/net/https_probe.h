#pragma once
// The reachability probe: an HTTPS request where the game's own traffic goes. A network
// that carries HTTPS but drops ICMP (hotels, offices, clouds) passes it, and no third
// party hears from the player unless the settings name one. An "attempt" asks
// GET <account server>/healthz for the account server's own host (or no host), or
// GET https://HOST/ for another host the settings name. It counts as a reply when the
// host answered: any HTTP answer, a handshake that failed on a certificate, or a connection
// refused (the network is there; what is wrong with the server the login says, on the
// can't-reach-the-server screen). No answer within the time limit, a name that does not
// resolve or a network that cannot be reached is no reply: the no-network screen.
#include <memory>
#include <string>

#include "platform/drivers/net/http_client.h"
#include "platform/drivers/net/ping.h"

namespace dg {

class HttpsProbe final : public Ping {
 public:
  // `http` (kept alive by the caller, its time limits the probe's) carries the requests;
  // `accountBaseUrl` is the account server's https:// address.
  HttpsProbe(HttpClient& http, std::string accountBaseUrl);

  // `host` empty, or the account server's own host: its /healthz; else https://host/.
  std::shared_ptr<PingAttempt> Start(const std::string& host) override;

  // The address an attempt for `host` asks.
  std::string ProbeUrl(const std::string& host) const;

 private:
  HttpClient& http_;
  std::string baseUrl_;  // without a trailing '/'
  std::string baseHost_;
};

}  // namespace dg
