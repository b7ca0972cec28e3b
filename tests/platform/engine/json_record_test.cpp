/*
 * Reads typed members out of parsed JSON and checks what becomes of the variable when the member
 * is absent, null, of another type or out of range. Read is for optional members: it keeps the old
 * value and logs a wrong type. Take is for required ones: it returns false and logs nothing,
 * leaving the report to its caller.
 */
#include "platform/engine/json_record.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace dg {
namespace {

using Json = nlohmann::json;

// The initial values differ from the ones the tests send, so a member that was skipped can be told
// from one that was read.
struct Sample {
  std::string name = "keep";
  std::optional<std::string> note;
  bool on = true;
  int32_t small = 7;
  int64_t big = 8;
  float rate = 0.5f;
};

void ReadAll(const JsonRecord& r, Sample& s) {
  r.Read("name", s.name);
  r.Read("note", s.note);
  r.Read("on", s.on);
  r.Read("small", s.small);
  r.Read("big", s.big);
  r.Read("rate", s.rate);
}

TEST(JsonRecord, ReadFillsMembersByNameAndLeavesAbsentOrNullOnesAlone) {
  const Json full =
      Json::parse(R"({"name":"n","note":"hi","on":false,"small":-5,"big":9000000000,"rate":2,"extra":1})");
  Sample s;
  ReadAll(JsonRecord(full, "Sample", "test"), s);
  EXPECT_EQ(s.name, "n");
  EXPECT_EQ(s.note, "hi");
  EXPECT_FALSE(s.on);
  EXPECT_EQ(s.small, -5);
  EXPECT_EQ(s.big, 9000000000);
  EXPECT_FLOAT_EQ(s.rate, 2.0f);  // a whole number is a number too

  LogCapture log;
  Sample kept;
  // The parsed value is a temporary that lives until the end of this statement, so the record can
  // be used throughout ReadAll but could not be relied on in a later one.
  ReadAll(JsonRecord(Json::parse(R"({"name":null,"note":null})"), "Sample", "test"), kept);
  EXPECT_EQ(kept.name, "keep");
  EXPECT_FALSE(kept.note.has_value());
  EXPECT_EQ(kept.small, 7);
  EXPECT_TRUE(log.Lines().empty()) << "absent and null members are not faults";
}

TEST(JsonRecord, ReadKeepsMembersOfAnotherTypeAndNamesThemInTheLog) {
  LogCapture log;
  Sample s;
  // Each member fails in its own way: 3000000000 is above the 32-bit limit of 2147483647, and 1.5
  // is a number but not a whole one.
  ReadAll(JsonRecord(Json::parse(R"({"name":3,"note":[1],"on":"yes","small":3000000000,"big":1.5,"rate":"x"})"),
                     "Sample", "test"),
          s);
  EXPECT_EQ(s.name, "keep");
  EXPECT_FALSE(s.note.has_value());
  EXPECT_TRUE(s.on);
  EXPECT_EQ(s.small, 7) << "a number beyond 32 bits is refused, not wrapped";
  EXPECT_EQ(s.big, 8);
  EXPECT_FLOAT_EQ(s.rate, 0.5f);
  EXPECT_TRUE(log.Contains("test: Sample.name is number, expected a string; kept its initial value"));
  EXPECT_TRUE(log.Contains("test: Sample.note is array, expected a string"));
  EXPECT_TRUE(log.Contains("test: Sample.on is string, expected true or false"));
  EXPECT_TRUE(log.Contains("test: Sample.small is number, expected a 32-bit whole number"));
  EXPECT_TRUE(log.Contains("test: Sample.big is number, expected a 64-bit whole number"));
  EXPECT_TRUE(log.Contains("test: Sample.rate is string, expected a number"));
}

TEST(JsonRecord, TakeSaysWhetherARequiredMemberIsThere) {
  LogCapture log;
  const Json j =
      Json::parse(R"({"id":"1","n":4,"wide":-3000000000,"bad":"4","none":null,"huge":18446744073709551615})");
  const JsonRecord r(j, "Row", "test");
  std::string id;
  int32_t n = 0;
  int64_t wide = 0;
  EXPECT_TRUE(r.Take("id", id));
  EXPECT_EQ(id, "1");
  EXPECT_TRUE(r.Take("n", n));
  EXPECT_EQ(n, 4);
  EXPECT_TRUE(r.Take("wide", wide));
  EXPECT_EQ(wide, -3000000000);
  // A fresh marker value, so that the refused calls below can be seen to leave n untouched.
  n = 11;
  EXPECT_FALSE(r.Take("bad", n));
  EXPECT_FALSE(r.Take("none", n));
  EXPECT_FALSE(r.Take("missing", n));
  // The same member was accepted into 64 bits above; -3000000000 is below the 32-bit minimum of
  // -2147483648, so the type of the target decides.
  EXPECT_FALSE(r.Take("wide", n));
  EXPECT_FALSE(r.Take("huge", wide)) << "an unsigned number beyond 64 signed bits";
  EXPECT_EQ(n, 11) << "a refused member leaves the value alone";
  EXPECT_TRUE(log.Lines().empty()) << "the caller says what is wrong";
}

TEST(JsonRecord, AValueThatIsNoObjectHasNoMembers) {
  // The string case holds the very name that is looked up, which must not be mistaken for having a
  // member of that name.
  for (const char* text : {"[1,2]", "\"uid\"", "3", "null"}) {
    const Json j = Json::parse(text);
    const JsonRecord r(j, "Row", "test");
    EXPECT_FALSE(r.isObject()) << text;
    EXPECT_EQ(r.Member("uid"), nullptr) << text;
    std::string uid = "kept";
    r.Read("uid", uid);
    EXPECT_FALSE(r.Take("uid", uid)) << text;
    EXPECT_EQ(uid, "kept") << text;
  }
}

}  // namespace
}  // namespace dg
