#pragma once
// The real HTTP client: libcurl, one worker thread driving every transfer of this client.
#include <memory>

#include "platform/drivers/net/http_client.h"

namespace dg {

class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(HttpClientSettings settings = {});
  // Stops the worker; transfers still in flight complete as Cancelled.
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  std::shared_ptr<HttpTransfer> Start(HttpRequest request) override;

  struct Worker;

 private:
  std::shared_ptr<Worker> worker_;
};

}  // namespace dg
