#pragma once
// A scripted HTTP client for tests: nothing touches the network. The test scripts an
// answer per URL, lets requests pile up, then completes them when it chooses, so a routine
// that polls done() across frames can be stepped frame by frame.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/drivers/net/http_client.h"

namespace dg {

class FakeHttpClient final : public HttpClient {
 public:
  // Records the request; the transfer stays pending until Complete…() is called (or at
  // once when auto-complete is on).
  std::shared_ptr<HttpTransfer> Start(HttpRequest request) override;

  // The answer for requests whose URL is exactly `url`.
  void Script(const std::string& url, HttpResponse response);
  // The answer for requests whose URL starts with `prefix` (the longest prefix wins; an
  // exact Script beats every prefix). Handy for signed URLs whose query changes each second.
  void ScriptPrefix(const std::string& prefix, HttpResponse response);
  // A 200 answer with this body.
  static HttpResponse Ok(std::string body);
  // An answer with this status and body.
  static HttpResponse Status(int status, std::string body = {});
  // A transport failure.
  static HttpResponse Fails(HttpTransportError error, std::string text);

  // Completes every pending transfer with its scripted answer; a URL with no script fails
  // as ConnectionFailed ("no scripted answer for URL"). Returns how many completed.
  int CompleteAll();
  // Completes the oldest pending transfer only; false when none is pending.
  bool CompleteNext();
  // When on, each request completes inside Start.
  void SetAutoComplete(bool on);

  // Every request started so far, oldest first.
  std::vector<HttpRequest> Requests() const;
  int PendingCount() const;

 private:
  struct Pending {
    HttpRequest request;
    std::shared_ptr<HttpTransfer> transfer;
  };
  HttpResponse AnswerFor(const std::string& url) const;  // caller holds mutex_

  mutable std::mutex mutex_;
  std::map<std::string, HttpResponse> exact_;
  std::map<std::string, HttpResponse> prefixes_;
  std::vector<HttpRequest> requests_;
  std::vector<Pending> pending_;
  bool autoComplete_ = false;
};

}  // namespace dg
