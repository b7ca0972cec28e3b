#pragma once
// The signed parameter set every account request carries: timestamp, app key, version,
// the user id once known, the request's own parameters, and a SHA-1 signature over them
// keyed with the shared secret. The account server checks requests with the same rule,
// so this file is the one place the rule is written.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace dg {

using RequestParamValue = std::variant<std::string, int32_t, int64_t, float, double>;
// Parameters in the order they were added.
using RequestParams = std::vector<std::pair<std::string, RequestParamValue>>;

// What the signer reads from the account component.
struct SigningKeys {
  std::string appKey;                 // sent as "app_key"
  std::string appSecret;              // enters the signature only; never sent
  std::optional<std::string> userId;  // sent as "uid" when present
  int64_t timediff = 0;               // seconds added to every timestamp
  std::string version;                // the application's version text
};

// Now, in whole seconds since 1970-01-01 00:00:00 UTC, read from clock::Wall().
int64_t GetTimestamp();
// The nearest whole second to `unixMillis`; an exact half goes to the even second.
int64_t TimestampFromUnixMillis(int64_t unixMillis);

// The escape the signature applies to each value: space as "+", the reserved characters
// and every byte outside 0x20..0x7E as "%" with two lowercase hexadecimal digits.
std::string SignEscape(std::string_view value);
// A value as text: strings as they are, numbers in decimal (shortest round-trip form).
std::string RequestParamText(const RequestParamValue& value);
// The text whose digest is the signature: the entries sorted by key, "key=escaped value"
// joined with "&", then the "timestamp" value and the secret.
std::string SignedText(const RequestParams& data, std::string_view appSecret);
// SHA-1 of SignedText, 40 lowercase hexadecimal digits. `data` holds no "sign" entry.
std::string GetSign(const RequestParams& data, std::string_view appSecret);

// The assembled map: "timestamp", "app_key", "version", "uid" (when known), the caller's
// entries in their order, then "sign". nullopt when an extra key repeats a base key or
// another extra (a request with two values for one key cannot be signed soundly).
std::optional<RequestParams> BuildSignedParams(const SigningKeys& keys, const RequestParams* data, int64_t timestamp);
// "k=v&k=v…" in map order, every key and value percent-encoded (a value holding "&" or "="
// cannot add parameters; letters, digits and - . _ ~ go out unchanged).
std::string ToQueryString(const RequestParams& params);
// {"k":"v",…} in map order; numbers bare, strings with JSON escapes.
std::string ToJsonObject(const RequestParams& params);

// The signed parameter set as a query string (json false) or a JSON object text (json
// true), stamped with GetTimestamp() + timediff. nullopt: refused, nothing to send.
std::optional<std::string> BuildRequestData(const SigningKeys& keys, const RequestParams* data, bool json);
// The same, stamped with `timestamp` (seconds, before timediff is added).
std::optional<std::string> BuildRequestData(const SigningKeys& keys, const RequestParams* data, bool json,
                                            int64_t timestamp);

}  // namespace dg
