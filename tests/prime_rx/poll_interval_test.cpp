// The pause of the PrimeRx poll loop, from the refresh rate in hours.
#include "src/prime_rx/poll_interval.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/poller/poll_interval.hpp"
#include "tests/prime_rx/poll_bench.hpp"
#include "tests/support/log_capture.hpp"

namespace ve::prime_rx {
namespace {

using namespace std::chrono_literals;

// The cap of the conversion: hours whose seconds do not fit in 64 unsigned bits come out as this
// value, not wrapped.
constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();

// Converting a float that is NaN, negative beyond -1 or too large to an unsigned integer is
// undefined in C++, so those inputs must be caught before the cast: NaN and negatives give 0, too
// large gives kMax.
TEST(PollInterval, HoursBecomeWholeSecondsWithoutUndefinedCasts) {
  struct Case {
    float hours;
    std::uint64_t seconds;
  };
  // The row just past the limit: 5.2e15 h times 3600 is 1.872e19 s, while 2^64 is about 1.845e19,
  // so it must saturate although the float itself is finite.
  for (const auto& c : std::vector<Case>{
           {1.0f, 3600},
           {0.5f, 1800},
           {0.25f, 900},
           {0.1f, 360},
           {0.01f, 36},
           {24.0f, 86400},
           {0.0f, 0},
           {-0.0f, 0},
           {-1.0f, 0},
           {-1e30f, 0},
           {std::nanf(""), 0},
           {-std::numeric_limits<float>::infinity(), 0},
           {1e30f, kMax},
           {std::numeric_limits<float>::infinity(), kMax},
           {5.2e15f, kMax},       // just beyond 2^64 s
           {0.000694444461f, 3},  // 2.5 s: a half goes away from zero
           {1.00013888f, 3601},   // 3600.5 s
       })
    EXPECT_EQ(poller::seconds_from_hours(c.hours), c.seconds) << c.hours;
}

// The cap matters for kMax: put straight into a signed 64-bit count of seconds it would turn into
// -1, a pause that is over at once.
TEST(PollInterval, TheLoopPausesAtLeastItsShortestAndAtMostACentury) {
  constexpr auto kCentury = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::years(100));
  struct Case {
    std::uint64_t interval;
    std::chrono::seconds shortest;
    std::chrono::seconds pause;
  };
  // Values inside the bounds pass through unchanged: with a shortest pause of 60 s, 59 is raised
  // to 60 and 61 stays 61.
  for (const auto& c : std::vector<Case>{
           {0, kShortestPause, 30s},
           {29, kShortestPause, 30s},
           {30, kShortestPause, 30s},
           {36, kShortestPause, 36s},
           {3600, kShortestPause, 3600s},
           {kMax, kShortestPause, kCentury},
           {59, 60s, 60s},
           {61, 60s, 61s},
           {std::uint64_t(kCentury.count()) + 1, 60s, kCentury},
       })
    EXPECT_EQ(poller::loop_pause(c.interval, c.shortest), c.pause) << c.interval << " " << c.shortest.count();
}

TEST(PollInterval, ReadFromTheSettingsFile) {
  testing::PollBench bench;
  bench.write_settings("https://api.courier.test");  // refreshRate 0.5
  auto interval = get_prime_rx_interval(bench.app());
  ASSERT_TRUE(interval);
  EXPECT_EQ(*interval, 1800u);
}

TEST(PollInterval, AnUnreadableRateIsNotConfiguredAndItsCauseLogged) {
  testing::PollBench bench;
  auto settings = testing::front_end_settings("PrimeRX");
  // A JSON string, not a number: the reader does not convert text that looks like one.
  settings["settings"]["pharmacy"]["settings"]["locationDefaults"]["refreshRate"] = "2";
  testing::write_text(bench.data_folder() / "settings.json", settings.dump());
  testing::LogCapture log;
  auto interval = get_prime_rx_interval(bench.app());
  ASSERT_FALSE(interval);
  // The caller learns only that the rate is not configured; the parse error itself is found in the
  // log alone.
  EXPECT_EQ(interval.error().kind, settings::SettingsError::Kind::NotConfigured);
  EXPECT_THAT(log.text(), ::testing::HasSubstr("Could not read interval between prime rx polls: Parsing error: "
                                               "invalid type: string \"2\", expected f32"));
}

}  // namespace
}  // namespace ve::prime_rx
