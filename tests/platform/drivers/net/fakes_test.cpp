/*
 * Pins down when the fake HTTP client and the fake ping finish what was started on them. Start
 * hands back an object that stays unfinished until the test calls CompleteNext, CompleteAll or
 * ReplyNow, unless automatic answering was switched on beforehand. The HTTP tests also fix how an
 * answer is picked from the script, and that a cancel outlasts a later completion.
 */
#include <gtest/gtest.h>

#include "platform/drivers/net/fake_http_client.h"
#include "platform/drivers/net/fake_ping.h"

namespace dg {
namespace {

TEST(FakeHttpClient, CompletesScriptedAnswersOnlyWhenTold) {
  FakeHttpClient client;
  client.Script("https://a/x", FakeHttpClient::Ok("body-x"));
  client.ScriptPrefix("https://a/", FakeHttpClient::Status(404, "prefix"));
  client.ScriptPrefix("https://a/long", FakeHttpClient::Status(500));

  const auto exact = client.Start(HttpRequest::Get("https://a/x"));
  const auto prefix = client.Start(HttpRequest::Get("https://a/y?q=1"));
  const auto longest = client.Start(HttpRequest::Get("https://a/longer"));
  // Nothing scripted covers this URL. It still waits in the queue like the others and then ends as
  // a failed connection.
  const auto unscripted = client.Start(HttpRequest::Post("https://b/", "{}", "application/json"));
  EXPECT_FALSE(exact->done());
  EXPECT_EQ(client.PendingCount(), 4);

  EXPECT_TRUE(client.CompleteNext());
  EXPECT_TRUE(exact->done());
  EXPECT_FALSE(prefix->done());
  EXPECT_EQ(client.CompleteAll(), 3);
  EXPECT_EQ(client.PendingCount(), 0);

  EXPECT_EQ(exact->result().status, 200);
  EXPECT_EQ(exact->result().body, "body-x");
  EXPECT_EQ(prefix->result().status, 404);
  EXPECT_EQ(longest->result().status, 500);
  EXPECT_EQ(unscripted->result().error, HttpTransportError::ConnectionFailed);

  // The log outlives completion and keeps the order of the Start calls, so index 3 is the POST.
  const auto requests = client.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[3].method, HttpMethod::Post);
  EXPECT_EQ(requests[3].body, "{}");
  EXPECT_EQ(requests[3].contentType, "application/json");
}

TEST(FakeHttpClient, AutoCompleteAnswersInsideStart) {
  FakeHttpClient client;
  client.SetAutoComplete(true);
  client.Script("https://a/", FakeHttpClient::Fails(HttpTransportError::Timeout, "slow"));
  const auto transfer = client.Start(HttpRequest::Get("https://a/"));
  ASSERT_TRUE(transfer->done());
  EXPECT_EQ(transfer->result().error, HttpTransportError::Timeout);
  EXPECT_EQ(transfer->result().errorText, "slow");
  EXPECT_EQ(client.PendingCount(), 0);
}

TEST(FakeHttpClient, CancelledTransferKeepsItsCancelledResult) {
  FakeHttpClient client;
  client.Script("https://a/", FakeHttpClient::Ok("late"));
  const auto transfer = client.Start(HttpRequest::Get("https://a/"));
  // The cancel must come before CompleteAll, so that the scripted answer arrives for a transfer
  // that is already over.
  transfer->Cancel();
  client.CompleteAll();
  EXPECT_EQ(transfer->result().error, HttpTransportError::Cancelled);
  EXPECT_TRUE(transfer->result().body.empty());
}

TEST(FakePing, NoReplyUntilToldThenAutoReply) {
  FakePing ping;
  const auto first = ping.Start("example.org");
  EXPECT_FALSE(first->done());
  EXPECT_EQ(first->replyTimeMs(), -1);
  ping.ReplyNow(35);
  EXPECT_TRUE(first->done());
  EXPECT_EQ(first->replyTimeMs(), 35);

  const auto second = ping.Start("example.org");
  EXPECT_FALSE(second->done());
  // Zero milliseconds is a real reply time; "no reply yet" is -1.
  ping.SetAutoReply(0);
  const auto third = ping.Start("example.org");
  EXPECT_TRUE(third->done());
  EXPECT_FALSE(second->done()) << "auto reply only covers attempts started afterwards";
  EXPECT_EQ(ping.Hosts().size(), 3u);
}

}  // namespace
}  // namespace dg
