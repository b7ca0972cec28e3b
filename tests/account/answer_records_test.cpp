/*
 * Feeds literal JSON bodies to ReadReqContainer and checks the filled record, the returned flag
 * and the reported reason. Two outcomes are kept apart. A body that is not a JSON object, or whose
 * code has the wrong type, fails the read with a reason. Any other missing or mistyped member just
 * stays at its initial value and the read succeeds, so the result says nothing about whether the
 * server agreed.
 */
#include "account/answer_records.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/log/log.h"

namespace dg {
namespace {

TEST(AnswerRecords, ReadsEveryMemberByName) {
  ReqContainer<ReqLogin> login;
  // The unknown members "extra" and "more", one at each level, must not fail the read.
  ASSERT_TRUE(ReadReqContainer(R"({"code":0,"msg":"ok","data":{"uid":"u1","has_black_list":true,
      "force_version":"1.10","force_version_url":"https://127.0.0.1/new","has_not_global_draw":true,
      "extra":[1,2]},"more":1})",
                               login, nullptr));
  EXPECT_EQ(login.code, 0);
  EXPECT_EQ(login.msg, "ok");
  EXPECT_EQ(login.data.uid, "u1");
  EXPECT_TRUE(login.data.has_black_list);
  EXPECT_EQ(login.data.force_version, "1.10");
  EXPECT_EQ(login.data.force_version_url, "https://127.0.0.1/new");
  EXPECT_TRUE(login.data.has_not_global_draw);

  ReqContainer<RespUserInfo> info;
  ASSERT_TRUE(ReadReqContainer(R"({"data":{"invitation_code":"AB12","invitation_amount":-7,
      "invitation_reward":9000000000,"invitation_reawrd_amount":"3","fill_invitation_reawrd_amount":"4",
      "param_name":"n","param_images":"i","data_key":"k","invitation_url":"u","from_invitation_code":"f"}})",
                               info, nullptr));
  EXPECT_EQ(info.data.invitation_code, "AB12");
  EXPECT_EQ(info.data.invitation_amount, -7);
  // Nine billion does not fit in 32 bits, so this member has to stay wider than invitation_amount.
  EXPECT_EQ(info.data.invitation_reward, 9000000000);
  EXPECT_EQ(info.data.invitation_reawrd_amount, "3");
  EXPECT_EQ(info.data.fill_invitation_reawrd_amount, "4");
  EXPECT_EQ(info.data.from_invitation_code, "f");
}

TEST(AnswerRecords, MissingMembersKeepTheirInitialValues) {
  // A bare successful answer: code 0, no message, every member of data at its initial value.
  for (const char* body : {"{}", R"({"code":0})", R"({"code":0,"data":null})", R"({"code":0,"data":{}})"}) {
    SCOPED_TRACE(body);
    ReqContainer<ReqLogin> login;
    login.data.uid = "stale";  // a fresh record is made for every read
    ASSERT_TRUE(ReadReqContainer(body, login, nullptr));
    EXPECT_EQ(login.code, 0);
    EXPECT_FALSE(login.msg.has_value());
    // The stale uid must be gone even for {}, which shows that the read resets data itself.
    EXPECT_EQ(login.data.uid, "");
    EXPECT_FALSE(login.data.has_black_list);
    EXPECT_FALSE(login.data.has_not_global_draw);
    EXPECT_EQ(login.data.force_version, "");
  }
}

TEST(AnswerRecords, MembersOfTheWrongTypeKeepTheirInitialValuesAndAreLogged) {
  // Must exist before the reads whose messages it is to catch.
  LogCapture log;
  ReqContainer<ReqLogin> login;
  // Nothing is converted: 42 does not become "42", and neither "yes" nor 1 counts as true.
  ASSERT_TRUE(ReadReqContainer(R"({"code":0,"msg":5,"data":{"uid":42,"has_black_list":"yes","has_not_global_draw":1}})",
                               login, nullptr));
  EXPECT_FALSE(login.msg.has_value());
  EXPECT_EQ(login.data.uid, "");
  EXPECT_FALSE(login.data.has_black_list);
  EXPECT_FALSE(login.data.has_not_global_draw);
  EXPECT_TRUE(log.Contains("ReqLogin.uid is number, expected a string"));
  EXPECT_TRUE(log.Contains("ReqLogin.has_black_list is string, expected true or false"));

  ReqContainer<RespUserInfo> info;
  ASSERT_TRUE(ReadReqContainer(R"({"data":{"invitation_amount":3000000000,"invitation_reward":1.5}})", info, nullptr));
  // 3000000000 exceeds the 32-bit maximum of 2147483647 and is dropped, not wrapped; likewise 1.5
  // is not rounded to 1.
  EXPECT_EQ(info.data.invitation_amount, 0);
  EXPECT_EQ(info.data.invitation_reward, 0);
  EXPECT_TRUE(log.Contains("RespUserInfo.invitation_amount is number, expected a 32-bit whole number"));

  ReqContainer<ReqRegister> reg;
  ASSERT_TRUE(ReadReqContainer(R"({"code":0,"data":"u9"})", reg, nullptr));
  EXPECT_EQ(reg.data.uid, "");
  EXPECT_TRUE(log.Contains("ReqContainer<ReqRegister>.data is string, expected an object"));
}

TEST(AnswerRecords, RefusesBodiesThatCannotBeTrusted) {
  struct Case {
    const char* body;
    const char* why;
  };
  // The third body lacks its last brace, so it is refused although code 0 and a uid could be read
  // from it. 4294967296 is 2^32: cut to 32 bits it would become 0, the success code.
  const Case cases[] = {
      {"", "not valid JSON"},
      {"<html>oops</html>", "not valid JSON"},
      {R"({"code":0,"data":{"uid":"u1"})", "not valid JSON"},
      {"[1,2]", "a JSON array, expected an object"},
      {"\"ok\"", "a JSON string, expected an object"},
      // A refusal must not read as success because its code has another type.
      {R"({"code":"1003"})", "\"code\" is string, expected a 32-bit whole number"},
      {R"({"code":1.5})", "\"code\" is number, expected a 32-bit whole number"},
      {R"({"code":4294967296})", "\"code\" is number, expected a 32-bit whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    ReqContainer<ReqLogin> login;
    std::string why;
    EXPECT_FALSE(ReadReqContainer(c.body, login, &why));
    EXPECT_EQ(why, c.why);
  }
}

TEST(AnswerRecords, ANonZeroCodeIsReadWithItsMessage) {
  ReqContainer<RespUserInfo> info;
  // The read succeeds although the server refused, so callers must check code as well as the
  // returned flag.
  ASSERT_TRUE(ReadReqContainer(R"({"code":1005,"msg":"unknown uid"})", info, nullptr));
  EXPECT_EQ(info.code, 1005);
  EXPECT_EQ(info.msg, "unknown uid");
}

}  // namespace
}  // namespace dg
