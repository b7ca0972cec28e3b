/*
 * Turns a request's parameters into signed query text or a signed JSON object. The base parameters
 * come first, then the caller's, and last the signature, a SHA-1 over a sorted and escaped text
 * that ends in the secret. The signed text and the sent text are built separately from the same
 * list: sorting and SignEscape serve only the hash, while the output keeps the list's order and
 * has its own escaping. The signature must therefore be computed after all other parameters are in
 * place.
 */
#include "account/request_signer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <set>

#include "platform/drivers/crypto/sha1.h"
#include "platform/drivers/net/url_escape.h"
#include "platform/time/wall_clock.h"

namespace dg {
namespace {

// The case of the digits matters: "%2f" and "%2F" mean the same in a URL but give different
// hashes.
constexpr char kLowerHex[] = "0123456789abcdef";

// Bytes 0x21..0x7E that the signature escapes even though they are printable.
constexpr std::string_view kSignReserved = "!\"#$%&'+,/:;<=>?@[\\]^`{|}";

template <typename Number>
std::string NumberText(Number number) {
  // std::to_chars ignores the locale, so a decimal point never turns into a comma, and it writes
  // the shortest text that reads back as the same value: 0.1f gives "0.1". If the buffer were too
  // small, the result would be empty text.
  std::array<char, 64> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
  if (error != std::errc()) return {};
  return std::string(buffer.data(), end);
}

void AppendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(kLowerHex[c >> 4]);
          out.push_back(kLowerHex[c & 0x0f]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

}  // namespace

int64_t TimestampFromUnixMillis(int64_t unixMillis) {
  // Whole seconds rounded down, then the remainder decides; exact halves go to even.
  int64_t seconds = unixMillis / 1000;
  int64_t rest = unixMillis % 1000;
  // Division truncates towards zero, so times before 1970 are moved to a floor with a remainder of
  // 0 to 999: -1 ms becomes second -1 with rest 999, which then rounds to 0.
  if (rest < 0) {
    seconds -= 1;
    rest += 1000;
  }
  // 1500 ms has the odd second 1 and rounds up to 2; 2500 ms has the even second 2 and stays at 2.
  if (rest > 500 || (rest == 500 && seconds % 2 != 0)) seconds += 1;
  return seconds;
}

int64_t GetTimestamp() { return TimestampFromUnixMillis(clock::Wall().NowUnixMillis()); }

// Escapes byte by byte for the hash only: "a b/c" becomes "a+b%2fc", and a two-byte UTF-8
// character becomes two escapes. Letters, digits and marks outside kSignReserved, such as '-',
// '.', '_' and '~', stay as they are.
std::string SignEscape(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0x20) {
      out.push_back('+');
    } else if (c < 0x20 || c > 0x7e || kSignReserved.find(ch) != std::string_view::npos) {
      out.push_back('%');
      out.push_back(kLowerHex[c >> 4]);
      out.push_back(kLowerHex[c & 0x0f]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

// Both the signature and the query take their values from here, so a number has the same digits in
// each.
std::string RequestParamText(const RequestParamValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else {
          return NumberText(v);
        }
      },
      value);
}

// Example: timestamp 100, app_key "k" and version "1.0" with the secret "s" give
// "app_key=k&timestamp=100&version=1.0100s". Keys are written unescaped, values through
// SignEscape.
std::string SignedText(const RequestParams& data, std::string_view appSecret) {
  // Sorts pointers, so that the caller's list keeps the order in which it is sent.
  std::vector<const std::pair<std::string, RequestParamValue>*> sorted;
  sorted.reserve(data.size());
  for (const auto& entry : data) sorted.push_back(&entry);
  // Byte order of the keys (std::string compares its chars as unsigned).
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  std::string text;
  for (const auto* entry : sorted) {
    if (!text.empty()) text.push_back('&');
    text += entry->first;
    text.push_back('=');
    text += SignEscape(RequestParamText(entry->second));
  }
  // The timestamp is added a second time, directly before the secret, with no separator, name or
  // escaping. Without such a parameter nothing is added.
  for (const auto& [key, value] : data) {
    if (key == "timestamp") {
      text += RequestParamText(value);
      break;
    }
  }
  text += appSecret;
  return text;
}

std::string GetSign(const RequestParams& data, std::string_view appSecret) {
  return Sha1Hex(SignedText(data, appSecret));
}

// Returns nothing if a caller's key is "sign", repeats a base parameter or occurs twice, since the
// name would then appear more than once in the request. A "uid" counts as a base parameter only
// when a user id is set.
std::optional<RequestParams> BuildSignedParams(const SigningKeys& keys, const RequestParams* data, int64_t timestamp) {
  RequestParams params;
  params.emplace_back("timestamp", NumberText(timestamp + keys.timediff));
  params.emplace_back("app_key", keys.appKey);
  params.emplace_back("version", keys.version);
  if (keys.userId) params.emplace_back("uid", *keys.userId);
  if (data != nullptr) {
    std::set<std::string> seen;
    for (const auto& entry : *data) {
      // A plain reference, not a structured binding: clang 14 (the fuzz build) cannot
      // capture a binding in the lambda below.
      const std::string& key = entry.first;
      // "sign" is named separately because it is not in the list yet. The caller's entries are
      // added only after the loop, so this search sees base parameters alone; repeats among the
      // caller's own keys are caught by the set.
      const bool repeatsBase =
          key == "sign" || std::any_of(params.begin(), params.end(), [&](const auto& p) { return p.first == key; });
      if (repeatsBase || !seen.insert(key).second) return std::nullopt;
    }
    params.insert(params.end(), data->begin(), data->end());
  }
  // Computed before "sign" joins the list, so the signature does not cover itself.
  std::string sign = GetSign(params, keys.appSecret);
  params.emplace_back("sign", std::move(sign));
  return params;
}

std::string ToQueryString(const RequestParams& params) {
  std::string query;
  for (const auto& [key, value] : params) {
    if (!query.empty()) query.push_back('&');
    query += UrlEscape(key);
    query.push_back('=');
    // Uses the URL escaping rather than SignEscape, after the signature has been made from the
    // unescaped value.
    query += UrlEscape(RequestParamText(value));
  }
  return query;
}

std::string ToJsonObject(const RequestParams& params) {
  std::string json = "{";
  for (const auto& [key, value] : params) {
    // A size of 1 means that only the opening brace is there, so the first member gets no comma.
    if (json.size() > 1) json.push_back(',');
    AppendJsonString(json, key);
    json.push_back(':');
    const auto* f = std::get_if<float>(&value);
    const auto* d = std::get_if<double>(&value);
    // Text is quoted and numbers are not. The timestamp was stored as text, so it goes out in
    // quotes.
    if (const auto* text = std::get_if<std::string>(&value)) {
      AppendJsonString(json, *text);
    } else if ((f != nullptr && !std::isfinite(*f)) || (d != nullptr && !std::isfinite(*d))) {
      json += "null";  // JSON has no infinities or NaN
    } else {
      json += RequestParamText(value);
    }
  }
  json.push_back('}');
  return json;
}

std::optional<std::string> BuildRequestData(const SigningKeys& keys, const RequestParams* data, bool json,
                                            int64_t timestamp) {
  // With the time passed in, the same inputs give the same signature; the overload below supplies
  // the current time.
  const std::optional<RequestParams> params = BuildSignedParams(keys, data, timestamp);
  if (!params) return std::nullopt;
  return json ? ToJsonObject(*params) : ToQueryString(*params);
}

std::optional<std::string> BuildRequestData(const SigningKeys& keys, const RequestParams* data, bool json) {
  return BuildRequestData(keys, data, json, GetTimestamp());
}

}  // namespace dg
