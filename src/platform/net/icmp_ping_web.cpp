// The page's reachability probe. A browser sends no ICMP and opens no sockets, so an
// "echo" is a request to https://HOST[:PORT]/ that the browser answers without reading it
// (an opaque answer, so no CORS is needed): any answer is a reply, a refused or unreachable
// host is none. The port is the TCP stand-in's (the account server's in a local profile).
// The class keeps its desktop name: the program sees one Ping on both builds.
#include <emscripten.h>

#include <map>
#include <memory>
#include <string>

#include "platform/log/log.h"
#include "platform/net/icmp_ping.h"

namespace dg {

namespace {

class BrowserPingAttempt final : public PingAttempt {
 public:
  bool done() const override { return replyMs_ >= 0; }
  int replyTimeMs() const override { return replyMs_; }
  bool WaitFinished(std::chrono::milliseconds limit) const override {
    const double until = emscripten_get_now() + static_cast<double>(limit.count());
    while (!finished_ && emscripten_get_now() < until) emscripten_sleep(1);
    return done();
  }
  void Finish(int ms) {
    if (finished_) return;
    finished_ = true;
    replyMs_ = ms;
  }

 private:
  bool finished_ = false;
  int replyMs_ = -1;
};

std::map<int, std::shared_ptr<BrowserPingAttempt>>& Attempts() {
  static std::map<int, std::shared_ptr<BrowserPingAttempt>> attempts;
  return attempts;
}

EM_JS(void, dg_web_probe, (int id, const char* url, int timeoutMs), {
  const started = performance.now();
  const address = UTF8ToString(url);
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), timeoutMs);
  fetch(address, {mode: "no-cors", cache: "no-store", signal: abort.signal})
      .then(() => Module["_dg_web_probe_done"](id, Math.max(0, Math.round(performance.now() - started))))
      .catch(() => Module["_dg_web_probe_done"](id, -1))
      .finally(() => clearTimeout(timer));
});

}  // namespace

struct IcmpPing::Shared {
  PingSettings settings;
  int nextId = 1;
};

struct IcmpPing::Worker {};

IcmpPing::IcmpPing(PingSettings settings) : shared_(std::make_shared<Shared>()) { shared_->settings = settings; }

IcmpPing::~IcmpPing() {
  for (auto& [id, attempt] : Attempts()) attempt->Finish(-1);
  Attempts().clear();
}

std::shared_ptr<PingAttempt> IcmpPing::Start(const std::string& host) {
  auto attempt = std::make_shared<BrowserPingAttempt>();
  const bool ipv6 = host.find(':') != std::string::npos;
  const uint16_t port = shared_->settings.tcpPort;
  std::string url = "https://" + (ipv6 ? "[" + host + "]" : host) + (port == 443 ? "" : ":" + std::to_string(port)) + "/";
  const int id = shared_->nextId++;
  Attempts()[id] = attempt;
  dg_web_probe(id, url.c_str(), static_cast<int>(shared_->settings.attemptTimeout.count()));
  return attempt;
}

void IcmpPing::ReapFinished() {}

IcmpAccess IcmpPing::ProbeIcmp(bool) { return IcmpAccess::None; }

}  // namespace dg

extern "C" EMSCRIPTEN_KEEPALIVE void dg_web_probe_done(int id, int ms) {
  auto& attempts = dg::Attempts();
  auto it = attempts.find(id);
  if (it == attempts.end()) return;
  it->second->Finish(ms);
  attempts.erase(it);
}
