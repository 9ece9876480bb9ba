// The program's own commands as the page reaches them, through the call router.
#include <gtest/gtest.h>

#include "build_settings.hpp"
#include "src/lib/page_calls.hpp"
#include "tests/lib/commands/reply_log.hpp"
#include "tests/support/fake_desktop.hpp"

namespace ve {
namespace {

std::string route(testing::FakeApp& f, std::string name, std::string args = "{}") {
  testing::ReplyLog log;
  lib::route_page_call(*f.app, std::move(name), std::move(args), log.reply());
  return log.outcome();
}

TEST(AppCommands, NamesOutsideTheTableAreRefusedByName) {
  testing::FakeApp f;
  for (std::string name : {"IS_DEV_MODE", "is_dev_mode ", " is_dev_mode", "Is_Dev_Mode", "is_dev", ""}) {
    SCOPED_TRACE("[" + name + "]");
    EXPECT_EQ(route(f, name), "reject \"Command " + name + " not found\"");
  }
}

TEST(AppCommands, IsDevModeIsAlwaysFalse) {
  testing::FakeApp f;
  for (std::string args : {"{}", "", "null", R"({"devMode":true,"appHandle":1})"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(route(f, "is_dev_mode", args), "resolve false");
  }
}

TEST(AppCommands, VendorKeyIsTheSameTenCharactersOnEveryCall) {
  testing::FakeApp f;
  const std::string expected = "resolve \"" + std::string(build::pioneer_vendor_key) + "\"";
  EXPECT_EQ(build::pioneer_vendor_key.size(), 10u);
  EXPECT_EQ(route(f, "get_pioneer_vendor_key"), expected);
  EXPECT_EQ(route(f, "get_pioneer_vendor_key", R"({"key":"other"})"), expected);
  EXPECT_EQ(route(f, "get_pioneer_vendor_key"), expected);
}

TEST(AppCommands, ArgumentsThatAreNotJsonAreRefused) {
  testing::FakeApp f;
  EXPECT_EQ(route(f, "is_dev_mode", "{"),
            R"(reject "invalid args for command `is_dev_mode`: the arguments are not JSON")");
}

}  // namespace
}  // namespace ve
