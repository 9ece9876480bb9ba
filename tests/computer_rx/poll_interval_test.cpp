// The loop's interval from the user's refresh rate.
#include "src/computer_rx/poll_interval.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/poller/poll_interval.hpp"
#include "tests/settings/settings_home.hpp"
#include "tests/support/log_capture.hpp"

namespace ve::computer_rx {
namespace {

// The refresh rate in hours becomes the loop's waiting time in seconds, first as plain arithmetic
// and then read from a settings file. Results are rounded to whole seconds, negative and undefined
// rates give zero, and rates too large for 64 bits stop at the maximum. If the rate cannot be
// read, the caller gets a general error and the log keeps the detail.
TEST(ComputerRxInterval, HoursBecomeWholeSecondsWithSaturation) {
  struct Case {
    float hours;
    std::uint64_t seconds;
  };
  const Case cases[] = {
      {1.0f, 3600},
      {0.1f, 360},
      {1.5f, 5400},
      {0.5f, 1800},
      {0.0001f, 0},  // 0.36 s rounds to nothing
      {0.0f, 0},
      {-2.0f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {1e30f, std::numeric_limits<std::uint64_t>::max()},
      {std::numeric_limits<float>::infinity(), std::numeric_limits<std::uint64_t>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(poller::seconds_from_hours(c.hours), c.seconds) << c.hours;
}

TEST(ComputerRxInterval, ReadsTheRateAndHidesTheReadersError) {
  testing::SettingsHome home;
  auto file = testing::front_end_settings("ComputerRX");
  home.write_json(file);
  // The fixture's rate gives 1800 seconds, which is half an hour.
  EXPECT_EQ(get_computer_rx_interval(home.app()), 1800u);

  // Text in place of a number makes the settings reader fail.
  file["settings"]["pharmacy"]["settings"]["locationDefaults"]["refreshRate"] = "hourly";
  home.write_json(file);
  testing::LogCapture capture;
  auto failed = get_computer_rx_interval(home.app());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), (settings::SettingsError{settings::SettingsError::Kind::Parsing,
                                                     "Failed to get user entered time interval"}));
  EXPECT_NE(capture.text().find("[vazazovid_urirudav_uri::computer_rx::poller][INFO] Could not read interval between "
                                "computer rx polls: Parsing error: "),
            std::string::npos);
}

}  // namespace
}  // namespace ve::computer_rx
