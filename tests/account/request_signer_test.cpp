/*
 * Checks how a request's parameters are signed and written out. BuildSignedParams puts the base
 * values, the extras and then the signature into one ordered list; SignedText sorts a list without
 * its signature, escapes the values and appends the timestamp and the secret, and GetSign hashes
 * the result. ToQueryString and ToJsonObject write the full list, and BuildRequestData runs the
 * whole chain, giving no value when an extra repeats a key. Requests are built at a fixed time,
 * except where a test installs a manual wall clock, which it has to remove again.
 */
#include "account/request_signer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/time/wall_clock.h"

namespace dg {
namespace {

constexpr int64_t kT = 1767225600;  // 2026-01-01 00:00:00 UTC

SigningKeys Keys(std::optional<std::string> userId = std::nullopt) {
  SigningKeys keys;
  keys.appKey = "12345678901234";
  keys.appSecret = "AbCdEf123456";
  keys.version = "1.0.0";
  keys.userId = std::move(userId);
  return keys;
}

// A refused build fails the test but still returns an empty text, so the caller's comparison can
// go on.
std::string Build(const SigningKeys& keys, const RequestParams* data = nullptr, bool json = false) {
  const auto built = BuildRequestData(keys, data, json, kT);
  EXPECT_TRUE(built.has_value());
  return built.value_or("");
}

// The digests are literals, since a comparison with GetSign would still pass if the hashed text
// changed.
TEST(RequestSigner, KnownVectorsComputedByHand) {
  // sha1("app_key=12345678901234&timestamp=1767225600&uid=u42&version=1.0.0"
  //      "1767225600AbCdEf123456") and the same without the uid.
  EXPECT_EQ(Build(Keys("u42")),
            "timestamp=1767225600&app_key=12345678901234&version=1.0.0&uid=u42"
            "&sign=b99b4e4d6a62e736417f717fbed529bb43fd92bc");
  EXPECT_EQ(Build(Keys()),
            "timestamp=1767225600&app_key=12345678901234&version=1.0.0"
            "&sign=baa74c77a82fe8e3a6f6d585120497da6c5f6648");
}

TEST(RequestSigner, WithoutUserIdNoUidAnywhere) {
  const auto params = BuildSignedParams(Keys(), nullptr, kT);
  ASSERT_TRUE(params.has_value());
  for (const auto& [key, value] : *params) EXPECT_NE(key, "uid");
  EXPECT_EQ(Build(Keys()).find("uid"), std::string::npos);
  // The signature is the last entry and is not part of what it signs, so it is cut off first. In
  // the signed text the version runs straight into the timestamp and the secret: 1.0.0,
  // 1767225600, S.
  RequestParams unsigned_(params->begin(), params->end() - 1);
  EXPECT_EQ(SignedText(unsigned_, "S"), "app_key=12345678901234&timestamp=1767225600&version=1.0.01767225600S");
}

TEST(RequestSigner, EmptyExtrasAreTheSameAsNone) {
  const RequestParams empty;
  EXPECT_EQ(Build(Keys("u1"), &empty), Build(Keys("u1"), nullptr));
  EXPECT_EQ(Build(Keys(), &empty, true), Build(Keys(), nullptr, true));
}

// The query lists the base values and then the extras; signing sorts by key, where uid comes
// before unique_id because i sorts before n.
TEST(RequestSigner, SignedTextIsSortedWhileTheQueryKeepsBuildOrder) {
  const RequestParams extra = {{"unique_id", std::string("dev-1")}};
  const auto params = BuildSignedParams(Keys("u7"), &extra, kT);
  ASSERT_TRUE(params.has_value());
  EXPECT_EQ(ToQueryString(*params),
            "timestamp=1767225600&app_key=12345678901234&version=1.0.0&uid=u7&unique_id=dev-1&sign=" +
                std::get<std::string>(params->back().second));
  RequestParams unsigned_(params->begin(), params->end() - 1);
  EXPECT_EQ(SignedText(unsigned_, "AbCdEf123456"),
            "app_key=12345678901234&timestamp=1767225600&uid=u7&unique_id=dev-1&version=1.0.0"
            "1767225600AbCdEf123456");
  EXPECT_EQ(params->back().first, "sign");
  EXPECT_EQ(std::get<std::string>(params->back().second), GetSign(unsigned_, "AbCdEf123456"));
}

TEST(RequestSigner, SpaceCommaAndSlashAreEscapedInTheSignature) {
  const RequestParams extra = {{"note", std::string("a b,c/d")}};
  const auto params = BuildSignedParams(Keys(), &extra, kT);
  ASSERT_TRUE(params.has_value());
  RequestParams unsigned_(params->begin(), params->end() - 1);
  // The signed text writes a space as + and hex digits in lower case, while the query writes %20
  // and upper case. One escape routine cannot serve both.
  EXPECT_NE(SignedText(unsigned_, "S").find("note=a+b%2cc%2fd&"), std::string::npos);
  // On the wire the value is percent-encoded, so the server reads back "a b,c/d".
  EXPECT_NE(ToQueryString(*params).find("&note=a%20b%2Cc%2Fd&"), std::string::npos);
}

TEST(RequestSigner, QueryValuesCannotAddParameters) {
  // A user id that came from the server is sent as one value, whatever it holds.
  const std::string query = Build(Keys("1&app_key=9&x=%"));
  EXPECT_NE(query.find("&uid=1%26app_key%3D9%26x%3D%25&"), std::string::npos);
  // The = inside the value is sent as %3D, so the text of a second app_key does not appear.
  EXPECT_EQ(query.find("app_key=9"), std::string::npos);
}

TEST(RequestSigner, EscapeTableForEveryByte) {
  // The printable ASCII signs that are escaped. Parentheses, asterisk, hyphen, dot, underscore and
  // tilde are left out and pass through; the space has its own branch below.
  const std::string reserved = "!\"#$%&'+,/:;<=>?@[\\]^`{|}";
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    // Made with a length, so that byte 0 is a text of one byte and not an empty one.
    const std::string escaped = SignEscape(std::string(1, c));
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02x", b);
    if (b == 0x20) {
      EXPECT_EQ(escaped, "+");
    } else if (b < 0x20 || b > 0x7e || reserved.find(c) != std::string::npos) {
      EXPECT_EQ(escaped, hex) << "byte " << b;
    } else {
      EXPECT_EQ(escaped, std::string(1, c)) << "byte " << b;
    }
  }
  EXPECT_EQ(SignEscape("()*-._~Az9"), "()*-._~Az9");
  EXPECT_EQ(SignEscape("\xe4\xbd\xa0"), "%e4%bd%a0");
}

// 12.5 s goes to 12 and 13.5 s to 14, the even neighbours. The same holds below zero, where -1.5 s
// goes to -2.
TEST(RequestSigner, TimestampRoundsHalvesToEven) {
  struct Case {
    int64_t millis;
    int64_t seconds;
  };
  const Case cases[] = {
      {12500, 12}, {13500, 14}, {12499, 12},
      {12501, 13}, {0, 0},      {-500, 0},
      {-1500, -2}, {-1499, -1}, {kT * 1000 + 999, kT + 1},
  };
  for (const auto& c : cases) EXPECT_EQ(TimestampFromUnixMillis(c.millis), c.seconds) << c.millis;

  ManualWallClock clock(kT * 1000 + 500);  // kT is even: the half stays
  clock::SetWall(&clock);
  EXPECT_EQ(GetTimestamp(), kT);
  clock.SetUnixMillis((kT + 1) * 1000 + 500);
  EXPECT_EQ(GetTimestamp(), kT + 2);
  // Without a time argument the build reads the installed clock.
  const auto built = BuildRequestData(Keys(), nullptr, false);
  // Removed before the ASSERT, which can leave the test early, and before the clock goes out of
  // scope.
  clock::SetWall(nullptr);
  ASSERT_TRUE(built.has_value());
  EXPECT_TRUE(built->starts_with("timestamp=" + std::to_string(kT + 2) + "&"));
}

TEST(RequestSigner, TimediffShiftsTheStampAndTheSignedText) {
  SigningKeys keys = Keys();
  // The shift is added to the time: kT + (-kT - 5) = -5, and the negative stamp is written as it
  // is.
  keys.timediff = -kT - 5;
  const std::string query = Build(keys);
  EXPECT_TRUE(query.starts_with("timestamp=-5&")) << query;
}

TEST(RequestSigner, SignIsFortyLowercaseHexDigits) {
  for (const char* value : {"", "x", "a b", "\xff\x01", "很好"}) {
    const RequestParams data = {{"timestamp", std::string("1")}, {"v", std::string(value)}};
    const std::string sign = GetSign(data, "secret");
    EXPECT_EQ(sign.size(), 40u);
    EXPECT_EQ(sign.find_first_not_of("0123456789abcdef"), std::string::npos) << sign;
  }
}

// The check covers the base keys, the signature's own key and repeats among the extras. uid counts
// as taken only when the keys carry a user id.
TEST(RequestSigner, RefusesExtrasThatRepeatAKey) {
  struct Case {
    std::optional<std::string> userId;
    RequestParams extra;
    bool refused;
  };
  const Case cases[] = {
      {std::nullopt, {{"timestamp", std::string("1")}}, true},
      {std::nullopt, {{"app_key", std::string("1")}}, true},
      {std::nullopt, {{"version", std::string("1")}}, true},
      {std::nullopt, {{"sign", std::string("1")}}, true},
      {"u", {{"uid", std::string("other")}}, true},
      {std::nullopt, {{"a", std::string("1")}, {"a", std::string("2")}}, true},
      {std::nullopt, {{"uid", std::string("u")}}, false},  // no base uid to repeat
      {"u", {{"unique_id", std::string("d")}}, false},
  };
  for (const auto& c : cases) {
    const auto built = BuildRequestData(Keys(c.userId), &c.extra, false, kT);
    EXPECT_EQ(!built.has_value(), c.refused) << c.extra.front().first;
  }
}

TEST(RequestSigner, JsonFormQuotesTextAndLeavesNumbersBare) {
  // The text holds a quote, a backslash, a newline and a control byte, which JSON requires to be
  // escaped. The base values are text too, so even the timestamp comes out quoted.
  const RequestParams extra = {
      {"n", int32_t{7}}, {"big", int64_t{-9000000000}}, {"f", 0.5}, {"text", std::string("say \"hi\"\\\n\x01")}};
  const auto params = BuildSignedParams(Keys("u1"), &extra, kT);
  ASSERT_TRUE(params.has_value());
  const std::string sign = std::get<std::string>(params->back().second);
  EXPECT_EQ(ToJsonObject(*params),
            "{\"timestamp\":\"1767225600\",\"app_key\":\"12345678901234\",\"version\":\"1.0.0\","
            "\"uid\":\"u1\",\"n\":7,\"big\":-9000000000,\"f\":0.5,"
            "\"text\":\"say \\\"hi\\\"\\\\\\n\\u0001\",\"sign\":\"" +
                sign + "\"}");
  EXPECT_EQ(Build(Keys("u1"), &extra, true), ToJsonObject(*params));
  // Numbers are signed in the same decimal form.
  RequestParams unsigned_(params->begin(), params->end() - 1);
  // Once sorted, the three numbers stand next to each other, between app_key and text.
  EXPECT_NE(SignedText(unsigned_, "").find("big=-9000000000&f=0.5&n=7&"), std::string::npos);
}

}  // namespace
}  // namespace dg
