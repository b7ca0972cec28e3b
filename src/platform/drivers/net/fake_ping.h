#pragma once
// A scripted Ping for tests: attempts stay unanswered until the test says "reply now".
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/drivers/net/ping.h"

namespace dg {

class FakePing final : public Ping {
 public:
  std::shared_ptr<PingAttempt> Start(const std::string& host) override;

  // Every attempt started so far and not yet answered replies now, after `ms`.
  void ReplyNow(int ms = 20);
  // Attempts started from now on reply at once (ms >= 0) or never (ms < 0, the default).
  void SetAutoReply(int ms);

  // Hosts of every attempt started so far, oldest first.
  std::vector<std::string> Hosts() const;

  class Attempt;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> hosts_;
  std::vector<std::shared_ptr<Attempt>> unanswered_;
  int autoReplyMs_ = -1;
};

}  // namespace dg
