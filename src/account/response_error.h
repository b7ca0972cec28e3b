#pragma once
// How a failed HTTP request is reported to its caller: either one of the codes below (the
// request failed in transport) or the HTTP status the server answered with.
#include <cstdint>
#include <optional>
#include <string>

namespace dg {

// Failure codes that are not HTTP statuses.
enum class NetErrorCode : int32_t {
  NetworkError = -1,  // the request failed in transport (a GET also reports HTTP error statuses so)
  EmptyData = -2,     // an empty answer (nothing in the game produces it)
  AuthFailed = -3,    // a refused authentication (nothing in the game produces it)
};

// The failure record handed to error callbacks: its fields are set when it is made and
// only read afterwards.
class ResponseError {
 public:
  ResponseError(int64_t code, std::optional<std::string> message) : errCode_(code), errMsg_(std::move(message)) {}
  ResponseError(NetErrorCode code, std::optional<std::string> message)
      : ResponseError(static_cast<int64_t>(code), std::move(message)) {}

  // A NetErrorCode value or an HTTP status code.
  int64_t errCode() const { return errCode_; }
  // The HTTP layer's description; none for a bare status.
  const std::optional<std::string>& errMsg() const { return errMsg_; }

 private:
  int64_t errCode_;
  std::optional<std::string> errMsg_;
};

}  // namespace dg
