// A request signed by the game's own signer is never refused by the server as badly
// signed, whatever the parameters hold: the signer and the server's check must agree on
// every byte of the escape, the order and the number texts. Nor is it refused as
// malformed (when every key has a name), for another app, or as stale while the clock
// offset stays inside the server's window. A sign is accepted once, whatever the route, so
// the one refusal it may meet is "sign already used", and only for a sign this run has
// sent before.
#include <fuzzer/FuzzedDataProvider.h>

#include <set>
#include <string>

#include "account/request_signer.h"
#include "server_fixture.h"

namespace {

using dg::accountd::AnswerCode;

constexpr const char* kPaths[] = {"/api_v2/auth/register", "/api_v2/auth/login", "/api_v2/h5/userinfo",
                                  "//api_v2/auth/login"};

dg::RequestParamValue Value(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0: return in.ConsumeIntegral<int32_t>();
    case 1: return in.ConsumeIntegral<int64_t>();
    case 2: return in.ConsumeFloatingPoint<float>();
    case 3: return in.ConsumeFloatingPoint<double>();
    default: return in.ConsumeRandomLengthString(40);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static dg::fuzz::ServerFixture server;
  static int runs = 0;
  if (++runs % 10000 == 0) server.Reopen();
  FuzzedDataProvider in(data, size);

  dg::SigningKeys keys;
  keys.appKey = dg::fuzz::ServerFixture::kAppKey;
  keys.appSecret = dg::fuzz::ServerFixture::kSecret;
  keys.version = in.ConsumeRandomLengthString(20);
  if (in.ConsumeBool()) keys.userId = in.ConsumeRandomLengthString(40);
  const int64_t window = 300;  // the server's default
  keys.timediff = in.ConsumeBool() ? in.ConsumeIntegralInRange<int64_t>(-window, window)
                                   : in.ConsumeIntegralInRange<int64_t>(-366LL * 86400, 366LL * 86400);
  const char* path = kPaths[in.ConsumeIntegralInRange<size_t>(0, std::size(kPaths) - 1)];

  dg::RequestParams extras;
  bool namedKeys = true;
  const int count = in.ConsumeIntegralInRange(0, 5);
  for (int i = 0; i < count; ++i) {
    std::string key = in.ConsumeRandomLengthString(16);
    namedKeys = namedKeys && !key.empty();
    extras.emplace_back(std::move(key), Value(in));
  }

  const int64_t stamp = server.nowSeconds();
  const auto query = dg::BuildRequestData(keys, &extras, false, stamp);
  if (!query) return 0;  // a repeated key: the game refuses to send it
  const dg::accountd::ServiceAnswer answer = server.service().Handle(path, *query);
  // What the server may remember as used: every sign sent since it was last reopened, to
  // whichever route (a sign is taken once whatever the route; only a login's may serve
  // the user-info request after it).
  static std::set<std::string> sent;
  if (runs % 10000 == 0) sent.clear();
  const size_t at = query->find("sign=");
  const std::string sign = at == std::string::npos ? "" : query->substr(at, query->find('&', at) - at);
  const bool sentBefore = !sent.insert(sign).second;

  dg::fuzz::Require(answer.code != AnswerCode::BadSign || (sentBefore && answer.msg == "sign already used"),
                    "our own signature is accepted, once");
  dg::fuzz::Require(answer.code != AnswerCode::UnknownAppKey, "our own app key is known");
  dg::fuzz::Require(!namedKeys || answer.code != AnswerCode::MalformedQuery, "our own query is well formed");
  dg::fuzz::Require(keys.timediff < -window || keys.timediff > window || answer.code != AnswerCode::StaleTimestamp,
                    "a stamp inside the window is fresh");
  return 0;
}
