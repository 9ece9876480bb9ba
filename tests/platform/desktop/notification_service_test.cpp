/*
 * Drives the notification service the way a page does, through named commands with JSON arguments,
 * and checks the answers for permission, unsupported commands and bad arguments. The last test
 * puts the process on a private session bus where nobody shows notifications, then compares the
 * direct call with the page command.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/platform/desktop/notifications.hpp"
#include "src/platform/services.hpp"
#include "tests/platform/desktop/session_bus_peers.hpp"
#include "tests/platform/page_services/page_call_support.hpp"
#include "tests/support/fake_desktop.hpp"

namespace ve::platform {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

class Notifications : public ::testing::Test {
 protected:
  testing::Answer call(std::string_view command, json args = json::object()) {
    return testing::call_service(*service_, *f_.app, command, args);
  }
  testing::FakeApp f_;
  std::unique_ptr<PageService> service_ = make_notification_service("Verudoraz Evoruduz");
};

TEST_F(Notifications, PermissionIsGrantedOtherCommandsAreNotSupported) {
  EXPECT_EQ(call("is_permission_granted").value, true);
  EXPECT_EQ(call("request_permission").value, "granted");
  // These commands must be rejected with a readable message rather than ignored.
  for (const char* command : {"batch", "cancel", "get_active", "register_listener", "show"}) {
    auto a = call(command);
    EXPECT_FALSE(a.resolved) << command;
    EXPECT_THAT(a.value.dump(), HasSubstr("is not supported")) << command;
  }
  // One fault per call: first no title, then no options at all, then a body of the wrong type
  // beside a valid title. The message names the innermost argument at fault.
  EXPECT_EQ(call("notify", {{"options", {{"body", "b"}}}}).value,
            "invalid args `title` for command `notify`: command notify missing required key title");
  EXPECT_EQ(call("notify", json::object()).value,
            "invalid args `options` for command `notify`: command notify missing required key options");
  EXPECT_EQ(call("notify", {{"options", {{"title", "t"}, {"body", 3}}}}).value,
            "invalid args `body` for command `notify`: invalid type: integer `3`, expected a string");
}

// A bus with no notification daemon on it: the desktop's reason, no crash.
TEST_F(Notifications, WithoutADaemonTheFailureIsTheDesktopsText) {
  // This has to come before any notification is sent, because it points the process's session bus
  // at the private one. Otherwise a real desktop could answer.
  auto bus = testing::PrivateSessionBus::shared();
  ASSERT_TRUE(bus) << bus.error();

  auto shown = show_notification("Orders delivered", "3 orders");
  // Fatal, since `error()` is read next and again at the end.
  ASSERT_FALSE(shown);
  EXPECT_THAT(shown.error(), HasSubstr("org.freedesktop.Notifications"));

  auto a = call("notify", {{"options", {{"title", "Orders delivered"}, {"body", "3 orders"}}}});
  EXPECT_FALSE(a.resolved);
  // The page must receive the same text as the direct caller, with nothing added or lost.
  EXPECT_EQ(a.value, shown.error());
}

}  // namespace
}  // namespace ve::platform
