// The account server's reading of a request: any path and raw query text get one JSON
// envelope whose "code" is the answer's code; only a known path can be anything but 404.
//
// Input: the path, a newline, the raw query (everything after the first newline).
#include <nlohmann/json.hpp>

#include "server_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static dg::fuzz::ServerFixture server;
  const std::string_view input = dg::fuzz::Text(data, size);
  const size_t newline = input.find('\n');
  const std::string_view path = newline == std::string_view::npos ? input : input.substr(0, newline);
  const std::string_view query = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

  const dg::accountd::ServiceAnswer answer = server.service().Handle(path, query);
  const auto body = nlohmann::json::parse(answer.body, nullptr, false);
  dg::fuzz::Require(body.is_object(), "the answer is a JSON object");
  dg::fuzz::Require(body.contains("code") && body["code"].is_number_integer() &&
                        body["code"].get<int>() == static_cast<int>(answer.code),
                    "the envelope carries the answer's code");
  dg::fuzz::Require(body.contains("msg") && body["msg"].is_string(), "the envelope carries a message");
  dg::fuzz::Require((answer.code == dg::accountd::AnswerCode::UnknownPath) == (answer.httpStatus == 404),
                    "only an unknown path is 404");
  return 0;
}
