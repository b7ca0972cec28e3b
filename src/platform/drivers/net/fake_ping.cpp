/*
 * Hands out ping attempts whose reply the test decides. Start answers an attempt at once when
 * autoReplyMs_ is 0 or more, otherwise it keeps it in unanswered_ for ReplyNow. The caller and the
 * fake share each attempt, and its one atomic number carries the reply between them.
 */
#include "platform/drivers/net/fake_ping.h"

#include <atomic>

namespace dg {

class FakePing::Attempt final : public PingAttempt {
 public:
  bool done() const override { return replyMs_.load() >= 0; }
  int replyTimeMs() const override { return replyMs_.load(); }
  // A fake attempt never works in the background: whatever it is now, it stays.
  bool WaitFinished(std::chrono::milliseconds) const override { return done(); }
  // Negative times become 0, because done() reads any value below 0 as no reply.
  void Reply(int ms) { replyMs_.store(ms < 0 ? 0 : ms); }

 private:
  std::atomic<int> replyMs_{-1};
};

std::shared_ptr<PingAttempt> FakePing::Start(const std::string& host) {
  auto attempt = std::make_shared<Attempt>();
  std::lock_guard lock(mutex_);
  hosts_.push_back(host);
  if (autoReplyMs_ >= 0) {
    attempt->Reply(autoReplyMs_);
  } else {
    unanswered_.push_back(attempt);
  }
  return attempt;
}

void FakePing::ReplyNow(int ms) {
  std::lock_guard lock(mutex_);
  for (auto& attempt : unanswered_) attempt->Reply(ms);
  unanswered_.clear();
}

void FakePing::SetAutoReply(int ms) {
  std::lock_guard lock(mutex_);
  autoReplyMs_ = ms;
}

std::vector<std::string> FakePing::Hosts() const {
  std::lock_guard lock(mutex_);
  return hosts_;
}

}  // namespace dg
