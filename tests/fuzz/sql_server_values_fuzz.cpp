// libFuzzer target for the texts in which the SQL Server driver hands over money,
// time and datetimeoffset values. A money value that reads is written back in the
// driver's own form and must read as the same value.
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "src/db/sql_server/value_text.hpp"
#include "tests/fuzz/fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ve::db::sql_server;
  if (size == 0) return 0;
  // The first byte is the scale of time values (0 to 7 are SQL Server's).
  const auto scale = static_cast<std::uint8_t>(data[0] % 8);
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  if (const auto money = parse_money(text)) {
    const std::uint64_t magnitude = *money < 0 ? 0 - static_cast<std::uint64_t>(*money) : *money;
    char written[32];
    std::snprintf(written, sizeof written, "%s%" PRIu64 ".%04" PRIu64, *money < 0 ? "-" : "", magnitude / 10000,
                  magnitude % 10000);
    VE_FUZZ_CHECK(parse_money(written) == money);
  }
  (void)parse_time(text, scale);
  (void)parse_date_time_offset(text, scale);
  return 0;
}
