// The courier's status answer read strictly, and the names of its status codes.
#include "src/poller/order_status.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ve::poller {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Feeds literal JSON texts to parse_order_status_response and checks the fields it fills or the
// error it returns, then checks the names status_code_name gives to codes. Parsing and naming are
// separate steps: the parser takes any 32-bit integer as a status code, and a code without a name
// of its own becomes "unknown" later.
const std::string kUpdates =
    R"("StatusUpdates":[{"Date":"2026-01-05T10:00:00","Description":"Delivered","Exception":false,"LocalTime":"10:00 AM"}])";

// Adds just the braces, so a case can leave out, repeat or misspell a member.
std::string answer(const std::string& members) { return "{" + members + "}"; }

TEST(OrderStatusResponse, AFullAnswer) {
  // An unknown member such as "Extra" is skipped, and an explicit null reads as an absent
  // optional.
  auto r = parse_order_status_response(
      answer(R"("ID":"c-17","TrackingNumber":"TRK1","StatusCode":3,)"
             R"("VpodDownload":"https://api.example/pod/1","SignatureURL":null,"Extra":{"a":[1]},)" +
             kUpdates));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->id, "c-17");
  EXPECT_EQ(r->tracking_number, "TRK1");
  EXPECT_EQ(r->status_code, 3);
  EXPECT_EQ(r->vpod_download, "https://api.example/pod/1");
  EXPECT_EQ(r->signature_url, std::nullopt);
  ASSERT_EQ(r->status_updates.size(), 1u);
  // The extra parentheses are needed: the preprocessor would otherwise split the macro's arguments
  // at the commas inside the braces.
  EXPECT_EQ(r->status_updates[0], (StatusUpdate{"2026-01-05T10:00:00", "Delivered", false, "10:00 AM"}));
}

TEST(OrderStatusResponse, WhatParsesAndWhatDoesNot) {
  // Ends in a comma, so another member has to follow it.
  const std::string head = R"("ID":"1","TrackingNumber":"T",)";
  struct Case {
    std::string text;
    std::string error;  // empty: parses
  };
  // Numbers must be written as integers: 3.0 and 3e0 fail though their value is whole, and
  // 2147483648 is one above the largest i32. Names are case-sensitive, so "statusUpdates" is
  // ignored and the real field reported missing. Whitespace after the object is accepted, a second
  // value is not. The FF byte comes from an ordinary literal because raw strings do not process
  // escapes.
  const Case cases[] = {
      {answer(head + R"("StatusCode":0,"StatusUpdates":[])"), ""},
      {answer(head + R"("StatusCode":7,)" + kUpdates), ""},
      {answer(head + R"("StatusCode":-1,"VpodDownload":null,"StatusUpdates":[])"), ""},
      {answer(head + R"("StatusCode":3,"StatusUpdates":[])") + " \n", ""},
      {answer(head + R"("StatusCode":3)"), "missing field `StatusUpdates`"},
      {answer(R"("ID":"1","StatusCode":3,"StatusUpdates":[])"), "missing field `TrackingNumber`"},
      {answer(head + R"("StatusCode":3.0,"StatusUpdates":[])"), "expected i32"},
      {answer(head + R"("StatusCode":3e0,"StatusUpdates":[])"), "expected i32"},
      {answer(head + R"("StatusCode":"3","StatusUpdates":[])"), "expected i32"},
      {answer(head + R"("StatusCode":2147483648,"StatusUpdates":[])"), "i32"},
      {answer(head + R"("StatusCode":1,"StatusCode":1,"StatusUpdates":[])"), "duplicate field `StatusCode`"},
      {answer(head + R"("StatusCode":1,"statusUpdates":[])"), "missing field `StatusUpdates`"},
      {answer(head + R"("StatusCode":1,"VpodDownload":5,"StatusUpdates":[])"), "invalid type"},
      {answer(head + R"("StatusCode":1,"StatusUpdates":{})"), "invalid type"},
      {answer(head + R"("StatusCode":1,"StatusUpdates":[{"Date":"d","Description":"x","LocalTime":"t"}])"),
       "missing field `Exception`"},
      {answer(head +
              R"("StatusCode":1,"StatusUpdates":[{"Date":"d","Description":"x","Exception":0,"LocalTime":"t"}])"),
       "expected a boolean"},
      {"[]", "invalid type"},
      {"", "EOF while parsing a value"},
      {answer(head + R"("StatusCode":1,"StatusUpdates":[]} {})"), "trailing characters"},
      {answer(std::string(R"("ID":")") + "\xff" + R"(","TrackingNumber":"T","StatusCode":1,"StatusUpdates":[])"),
       "UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = parse_order_status_response(c.text);
    // Needs its own branch, since each string contains the empty string and HasSubstr would accept
    // any error.
    if (c.error.empty()) {
      EXPECT_TRUE(r) << r.error();
    } else {
      ASSERT_FALSE(r);
      EXPECT_THAT(r.error(), HasSubstr(c.error));
    }
  }
}

TEST(OrderStatusResponse, ErrorsSayWhere) {
  auto r = parse_order_status_response("{\n  \"ID\": 5}");
  ASSERT_FALSE(r);
  EXPECT_THAT(r.error(), StartsWith("invalid type: integer `5`, expected a string at line 2"));
}

TEST(StatusCodeName, EveryCode) {
  // Codes 0 to 4 have names. 5 is the first above them, and the negative ones show that a code is
  // not used as an unchecked index.
  const std::pair<std::int32_t, std::string_view> cases[] = {
      {0, "pending"}, {1, "in-transit"}, {2, "out-for-delivery"}, {3, "delivered"},      {4, "canceled"},
      {5, "unknown"}, {7, "unknown"},    {-1, "unknown"},         {INT32_MIN, "unknown"}};
  for (const auto& [code, name] : cases) EXPECT_EQ(status_code_name(code), name) << code;
}

}  // namespace
}  // namespace ve::poller
