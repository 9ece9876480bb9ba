#include "src/pioneer_api/signing.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "src/text/timestamps.hpp"

namespace ve::pioneer_api {
namespace {

using namespace std::chrono;

// Expected values computed independently: base64(sha512((t + key).encode("utf-16-le"))).
TEST(PioneerSigning, SignsTheUtf16LittleEndianBytesOfTimestampAndSharedKey) {
  struct Case {
    const char* timestamp;
    const char* shared_key;
    const char* signature;
  };
  for (const auto& c : {
           Case{"2025-03-04T15:06:07.482Z", "shared-secret",
                "LUNmxmOjUJYtffj+s0lu7rX67XcOyHwUyIqhD7TpP4dI2peag8wYdIYKNAj/xEU66ZkQ0jlRq3qRmHzhsz1yzg=="},
           // The timestamp alone is signed when the key is empty.
           Case{"2025-03-04T15:06:07.482Z", "",
                "tEnp7tjFswqtvl0zkHtAmFzwmH1LRSoEGBkCm1J0NWC+Hh2wd3cCZQHey2zc31nBiAuH+Ds6RW0MJYOJyIWv8A=="},
           // "é" is one code unit, the emoji above U+FFFF a surrogate pair (four bytes).
           Case{"2025-03-07T14:05:09.123456789+00:00", "cl\u00e9-\U0001F600",
                "TtTGaU1mmBpTCRXznJY8Di3DcpPvTU2pfieOBatS8MdP2/8i+Jqbu+SY3mpu7SaM6ToPZ8hNW2r/bdQ3qYGmSQ=="},
       }) {
    EXPECT_EQ(pioneer_signature(c.timestamp, c.shared_key), c.signature) << c.timestamp << " / " << c.shared_key;
  }
}

TEST(PioneerSigning, TimestampsShowOnlyTheFractionDigitsTheTimeNeeds) {
  const sys_seconds base = sys_days{2025y / 3 / 7} + 14h + 5min + 9s;
  struct Case {
    nanoseconds fraction;
    const char* rfc3339;
    const char* milliseconds;
  };
  for (const auto& c : {
           Case{0ns, "2025-03-07T14:05:09+00:00", "2025-03-07T14:05:09.000Z"},
           Case{482ms, "2025-03-07T14:05:09.482+00:00", "2025-03-07T14:05:09.482Z"},
           Case{7ms, "2025-03-07T14:05:09.007+00:00", "2025-03-07T14:05:09.007Z"},
           Case{123400us, "2025-03-07T14:05:09.123400+00:00", "2025-03-07T14:05:09.123Z"},
           Case{123456700ns, "2025-03-07T14:05:09.123456700+00:00", "2025-03-07T14:05:09.123Z"},
           Case{999999999ns, "2025-03-07T14:05:09.999999999+00:00", "2025-03-07T14:05:09.999Z"},
       }) {
    const auto time = time_point_cast<system_clock::duration>(base + c.fraction);
    EXPECT_EQ(text::rfc3339_timestamp(time), c.rfc3339);
    EXPECT_EQ(text::millisecond_timestamp(time), c.milliseconds);
  }
}

}  // namespace
}  // namespace ve::pioneer_api
