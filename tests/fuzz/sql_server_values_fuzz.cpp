// libFuzzer target for the texts in which the SQL Server driver hands over money,
// time and datetimeoffset values, and for a result row as the page gets it. A value
// that reads is written back in the driver's own form and must read as the same
// value. A row built from the input (the first line the column types, then a name
// and a value text for each column) gives one member per distinct name in order,
// and an xml text that is UTF-8 reads back from its quoted form.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/db/sql_server/row_json.hpp"
#include "src/db/sql_server/value_text.hpp"
#include "src/text/utf8.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace {

using namespace ve::db::sql_server;

void check_money(std::string_view text) {
  const auto money = parse_money(text);
  if (!money) return;
  const std::uint64_t magnitude = *money < 0 ? 0 - static_cast<std::uint64_t>(*money) : *money;
  char written[32];
  std::snprintf(written, sizeof written, "%s%" PRIu64 ".%04" PRIu64, *money < 0 ? "-" : "", magnitude / 10000,
                magnitude % 10000);
  VE_FUZZ_CHECK(parse_money(written) == money);
}

std::uint64_t units_per_second(std::uint8_t scale) {
  std::uint64_t units = 1;
  for (int i = 0; i < scale; ++i) units *= 10;
  return units;
}

// "HH:MM:SS.fffffff" of a time of day, as many fraction digits as the scale has.
std::string clock_text(const Time& time) {
  const std::uint64_t per_second = units_per_second(time.scale);
  const std::uint64_t seconds = time.increments / per_second;
  char written[48];
  std::snprintf(written, sizeof written, "%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64, seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  std::string text = written;
  if (time.scale == 0) return text;
  std::snprintf(written, sizeof written, ".%0*" PRIu64, static_cast<int>(time.scale), time.increments % per_second);
  return text + written;
}

bool same_time(const Time& a, const Time& b) { return a.increments == b.increments && a.scale == b.scale; }

void check_time(std::string_view text, std::uint8_t scale) {
  const auto time = parse_time(text, scale);
  if (!time) return;
  VE_FUZZ_CHECK(time->scale == scale && time->increments < 86'400 * units_per_second(scale));
  const auto again = parse_time(clock_text(*time), scale);
  VE_FUZZ_CHECK(again && same_time(*again, *time));
}

// Written back as the UTC date and time with a zero offset, the value reads the same
// apart from the offset; the offset is one SQL Server allows.
void check_date_time_offset(std::string_view text, std::uint8_t scale) {
  const auto value = parse_date_time_offset(text, scale);
  if (!value) return;
  const Time& time = value->utc.time;
  VE_FUZZ_CHECK(time.scale == scale && time.increments < 86'400 * units_per_second(scale));
  VE_FUZZ_CHECK(value->offset_minutes >= -14 * 60 && value->offset_minutes <= 14 * 60);
  const std::chrono::year_month_day day{kDayOne + std::chrono::days(value->utc.date.days)};
  VE_FUZZ_CHECK(day.ok());
  // A late local time of 9999-12-31 west of UTC lies in year 10000, which has no such text.
  if (day.year() < std::chrono::year(1) || day.year() > std::chrono::year(9999)) return;
  char written[64];
  std::snprintf(written, sizeof written, "%04d-%02u-%02u %s +00:00", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()), clock_text(time).c_str());
  const auto again = parse_date_time_offset(written, scale);
  VE_FUZZ_CHECK(again && again->utc.date.days == value->utc.date.days && same_time(again->utc.time, time) &&
                again->offset_minutes == 0);
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  for (;;) {
    const auto end = text.find('\n');
    out.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return out;
    text.remove_prefix(end + 1);
  }
}

std::optional<Value> value_of(SqlType type, std::string_view text) {
  switch (type) {
    case SqlType::Text:
      return Value(std::string(text));
    case SqlType::Xml:
      return Value(Xml{std::string(text)});
    case SqlType::Decimal:
      return Value(Decimal{std::string(text)});
    case SqlType::Money:
      if (const auto money = parse_money(text)) return Value(Money{*money});
      return std::nullopt;
    case SqlType::Integer:
      return Value(static_cast<std::int64_t>(text.size()) - 3);
    default:
      return std::nullopt;
  }
}

// The quoted form's escapes undone: \" \\ \0 \t \r \n and \u{hex}.
std::string unquoted(std::string_view quoted) {
  std::string out;
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
    if (quoted[i] != '\\') {
      out += quoted[i];
      continue;
    }
    const char c = quoted[++i];
    if (c != 'u') {
      out += c == '0' ? '\0' : c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
      continue;
    }
    const auto close = quoted.find('}', i);
    const auto code = static_cast<char32_t>(std::stoul(std::string(quoted.substr(i + 2, close - i - 2)), nullptr, 16));
    ve::text::append_utf8(out, code);
    i = close;
  }
  return out;
}

void check_row(std::string_view text) {
  const auto parts = lines(text);
  const std::string_view types = parts.front();
  auto columns = std::make_shared<std::vector<Column>>();
  Row row;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < types.size() && 2 * i + 2 < parts.size(); ++i) {
    const auto type = static_cast<SqlType>(static_cast<unsigned char>(types[i]) % 16);
    const std::string name(parts[2 * i + 1]);
    columns->push_back({name, type});
    row.values.push_back(value_of(type, parts[2 * i + 2]));
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  row.columns = columns;
  const Row kept = row;
  const auto object = ve::db::sql_row_to_json(std::move(row));
  (void)object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  VE_FUZZ_CHECK(object.size() == names.size());
  std::size_t at = 0;
  for (const auto& [name, member] : object.items()) VE_FUZZ_CHECK(name == names[at++]);
  // With every name once, each column's member shows its own value.
  if (names.size() != kept.values.size()) return;
  constexpr std::string_view head = "Xml(Some(XmlData { data: ";
  constexpr std::string_view tail = ", schema: None }))";
  for (std::size_t i = 0; i < kept.values.size(); ++i) {
    const auto* xml = kept.values[i] ? std::get_if<Xml>(&*kept.values[i]) : nullptr;
    if (!xml || !ve::text::is_utf8(xml->text)) continue;
    const std::string shown = object[names[i]].get<std::string>();
    VE_FUZZ_CHECK(shown.starts_with(head) && shown.ends_with(tail));
    const std::string quoted = shown.substr(head.size(), shown.size() - head.size() - tail.size());
    VE_FUZZ_CHECK(ve::text::is_utf8(quoted) && unquoted(quoted) == xml->text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte is the scale of time values (0 to 7 are SQL Server's).
  const auto scale = static_cast<std::uint8_t>(data[0] % 8);
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  check_money(text);
  check_time(text, scale);
  check_date_time_offset(text, scale);
  check_row(text);
  return 0;
}
