// The page's log calls, through the same service object that opens the log files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/platform/log/log.hpp"
#include "src/platform/services.hpp"
#include "tests/platform/page_services/page_call_support.hpp"
#include "tests/support/fake_desktop.hpp"
#include "tests/support/files.hpp"

namespace ve::platform {
namespace {

using nlohmann::json;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// Sends page calls through the service's own entry point, so argument checks, level mapping and
// the writer are tested together, and then reads the resulting file. The service has to be
// initialized before the first call.
class PageLog : public ::testing::Test {
 protected:
  void SetUp() override {
    log::LogWriterConfig config;
    config.folder = tmp_.path() / "logs";
    config.product_name = "Verudoraz Evoruduz";
    config.to_stdout = false;
    service_ = make_log_writer_service(config, std::make_shared<InstanceLock>(tmp_.path() / "run"));
    // A fatal failure in SetUp makes the framework skip the test body, so no test logs through a
    // service that did not start.
    ASSERT_TRUE(service_->initialize(*f_.app));
  }
  void TearDown() override { log::close_log_writer(); }

  testing::Answer log_line(json args) { return testing::call_service(*service_, *f_.app, "log", args); }
  std::string file() const { return testing::read_text(tmp_.path() / "logs" / "logs.log"); }

  // Declared first and so destroyed last: the folder outlives the app and the service that use
  // paths inside it.
  testing::TempFolder tmp_;
  testing::FakeApp f_;
  std::unique_ptr<PageService> service_;
};

TEST_F(PageLog, LinesFromInfoUpLandUnderThePageTargetTraceAndDebugDoNot) {
  // The page sends levels as numbers, 1 for trace up to 5 for error. Levels 1 and 2 are accepted
  // calls too: the filter drops their lines, but the page gets no error.
  for (int level = 1; level <= 5; ++level)
    ASSERT_TRUE(log_line({{"level", level}, {"message", "line " + std::to_string(level)}}).resolved);
  log::close_log_writer();
  const std::string text = file();
  EXPECT_THAT(text, Not(HasSubstr("line 1")));
  EXPECT_THAT(text, Not(HasSubstr("line 2")));
  EXPECT_THAT(text, HasSubstr("][vazazovid_urirudav_uri::page][INFO] line 3\n"));
  EXPECT_THAT(text, HasSubstr("][vazazovid_urirudav_uri::page][WARN] line 4\n"));
  EXPECT_THAT(text, EndsWith("][vazazovid_urirudav_uri::page][ERROR] line 5\n"));
}

// Page text must not be able to write what looks like a line of the backend.
TEST_F(PageLog, AMessageStaysOnItsOwnLine) {
  // Holds a bare line feed, a carriage return with line feed, and a terminal escape; each must
  // come out as visible text.
  const std::string forged = "Error: boom\n    at f\r\n[2026-01-05][x][INFO] \x1b[31m";
  ASSERT_TRUE(log_line({{"level", 5}, {"message", forged}}).resolved);
  log::close_log_writer();
  EXPECT_THAT(file(), EndsWith("[ERROR] Error: boom\\n    at f\\r\\n[2026-01-05][x][INFO] \\u001b[31m\n"));
}

TEST_F(PageLog, BadLevelsAndMessagesAreRefused) {
  // Outside the range at both ends, a number sent as a string, a missing message, and a message
  // that is not text.
  for (const json& args :
       {json{{"level", 0}, {"message", "m"}}, json{{"level", 6}, {"message", "m"}},
        json{{"level", "3"}, {"message", "m"}}, json{{"level", 3}}, json{{"level", 3}, {"message", 1}}}) {
    EXPECT_FALSE(log_line(args).resolved) << args;
  }
  // Valid arguments under an unknown method name are refused as well.
  EXPECT_FALSE(testing::call_service(*service_, *f_.app, "write", {{"level", 3}, {"message", "m"}}).resolved);
  log::close_log_writer();
  // A refused call must leave no line behind, not even a partial one, so the page's target may not
  // occur at all.
  EXPECT_THAT(file(), Not(HasSubstr("vazazovid_urirudav_uri::page")));
}

}  // namespace
}  // namespace ve::platform
