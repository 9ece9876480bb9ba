/*
 * Calls the app and event services the way a page does, by command name and JSON arguments, and
 * checks the answers. Each test builds its own FakeApp, whose desktop records emitted events as
 * pairs of name and payload text, so the event tests can see what was sent as well as what was
 * answered.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/platform/page_services/app_service.hpp"
#include "src/platform/page_services/event_service.hpp"
#include "tests/platform/page_services/page_call_support.hpp"
#include "tests/support/fake_desktop.hpp"

namespace ve::platform {
namespace {

using nlohmann::json;
using ::testing::MatchesRegex;

TEST(AppService, AnswersFromTheConfiguration) {
  testing::FakeApp f;
  auto service = make_app_service();
  auto ask = [&](const char* command) { return testing::call_service(*service, *f.app, command); };
  EXPECT_EQ(ask("name").value, "Verudoraz Evoruduz");
  EXPECT_EQ(ask("version").value, "1.0.7");
  // The same text the backend's credential readers use as the service name.
  EXPECT_EQ(ask("identifier").value, std::string(config::identifier));
  // Only the form is fixed: MatchesRegex must match the whole string, so exactly three numeric
  // parts are accepted.
  EXPECT_THAT(ask("shell_version").value.get<std::string>(), MatchesRegex("[0-9]+\\.[0-9]+\\.[0-9]+"));
  EXPECT_EQ(ask("bundle_type").value, nullptr);
  EXPECT_TRUE(ask("register_listener").resolved);
  EXPECT_FALSE(ask("app_hide").resolved);
}

TEST(EventService, EmitReachesThePageWithItsPayload) {
  testing::FakeApp f;
  auto service = make_event_service();
  auto call = [&](const char* command, json args) { return testing::call_service(*service, *f.app, command, args); };
  ASSERT_TRUE(call("emit", {{"event", "prime-csv-processed"}, {"payload", {{"rows", 2}}}}).resolved);
  // No payload is given here, and the event must still go out, with "null" as its payload text.
  ASSERT_TRUE(call("emit_to", {{"target", {{"kind", "Any"}}}, {"event", "ns:done/x_y-1"}}).resolved);
  using Events = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(f.desktop.events, (Events{{"prime-csv-processed", R"({"rows":2})"}, {"ns:done/x_y-1", "null"}}));

  // Two listeners on the same event need different ids, otherwise unlisten could not tell which
  // one to drop.
  const json first = call("listen", {{"event", "computer-tab-processed"}}).value;
  const json second = call("listen", {{"event", "computer-tab-processed"}}).value;
  EXPECT_TRUE(first.is_number_unsigned());
  EXPECT_NE(first, second);
  EXPECT_EQ(call("unlisten", {{"event", "computer-tab-processed"}, {"eventId", first}}).value, nullptr);
}

TEST(EventService, BadEventNamesAreRefusedAndNothingIsSent) {
  testing::FakeApp f;
  auto service = make_event_service();
  // Empty, with a space, with quotes and brackets, and not a string at all: the number 7 must be
  // refused and not turned into "7".
  for (const json& name : {json(""), json("two words"), json("x\");alert(1)//"), json(7)}) {
    auto a = testing::call_service(*service, *f.app, "emit", {{"event", name}, {"payload", 1}});
    EXPECT_FALSE(a.resolved) << name;
  }
  // The recorded events add up over the loop, so one check at the end covers all four names.
  EXPECT_TRUE(f.desktop.events.empty());
}

}  // namespace
}  // namespace ve::platform
