/*
 * Serves canned answers in place of a network. Start logs the request and either completes it at
 * once or parks it in pending_, from which CompleteNext takes it later. Both paths look the answer
 * up through AnswerFor, under mutex_, which guards the scripts, the log and the queue.
 */
#include "platform/drivers/net/fake_http_client.h"

#include <utility>

namespace dg {

std::shared_ptr<HttpTransfer> FakeHttpClient::Start(HttpRequest request) {
  auto transfer = std::make_shared<HttpTransfer>();
  HttpResponse answer;
  bool completeNow = false;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    if (autoComplete_) {
      answer = AnswerFor(request.url);
      completeNow = true;
    } else {
      // No answer is looked up yet: a parked request gets whatever is scripted when it completes,
      // so a test may script after Start.
      pending_.push_back(Pending{std::move(request), transfer});
    }
  }
  if (completeNow) transfer->Complete(std::move(answer));
  return transfer;
}

void FakeHttpClient::Script(const std::string& url, HttpResponse response) {
  std::lock_guard lock(mutex_);
  exact_[url] = std::move(response);
}

void FakeHttpClient::ScriptPrefix(const std::string& prefix, HttpResponse response) {
  std::lock_guard lock(mutex_);
  prefixes_[prefix] = std::move(response);
}

HttpResponse FakeHttpClient::Ok(std::string body) { return Status(200, std::move(body)); }

HttpResponse FakeHttpClient::Status(int status, std::string body) {
  HttpResponse response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

HttpResponse FakeHttpClient::Fails(HttpTransportError error, std::string text) {
  HttpResponse response;
  response.error = error;
  response.errorText = std::move(text);
  return response;
}

HttpResponse FakeHttpClient::AnswerFor(const std::string& url) const {
  if (auto it = exact_.find(url); it != exact_.end()) return it->second;
  const HttpResponse* best = nullptr;
  size_t bestLength = 0;
  for (const auto& [prefix, response] : prefixes_) {
    // The null check lets an empty prefix match, since its length 0 is not greater than bestLength
    // 0. With "ab" and "abcd" scripted, "abcde" takes the answer of "abcd".
    if (url.starts_with(prefix) && (best == nullptr || prefix.size() > bestLength)) {
      best = &response;
      bestLength = prefix.size();
    }
  }
  if (best != nullptr) return *best;
  return Fails(HttpTransportError::ConnectionFailed, "no scripted answer for " + url);
}

int FakeHttpClient::CompleteAll() {
  int completed = 0;
  while (CompleteNext()) ++completed;
  return completed;
}

bool FakeHttpClient::CompleteNext() {
  Pending next;
  HttpResponse answer;
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return false;
    next = std::move(pending_.front());
    pending_.erase(pending_.begin());
    answer = AnswerFor(next.request.url);
  }
  // Outside the lock: completing may wake a waiter that starts the next request.
  next.transfer->Complete(std::move(answer));
  return true;
}

// Affects later Start calls only; requests already parked still need CompleteNext or CompleteAll.
void FakeHttpClient::SetAutoComplete(bool on) {
  std::lock_guard lock(mutex_);
  autoComplete_ = on;
}

std::vector<HttpRequest> FakeHttpClient::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int FakeHttpClient::PendingCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(pending_.size());
}

}  // namespace dg
