// Result rows as the SQL Server client delivers them: each value typed after its column,
// in the units of its TDS encoding, NULL as an absent value.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ve::db::sql_server {

enum class SqlType {
  Integer,  // tinyint, smallint, int, bigint
  Float,
  Real,
  Money,    // money, smallmoney
  Decimal,  // decimal, numeric
  Bit,
  Text,  // char, varchar, nchar, nvarchar, text, ntext
  Guid,
  Binary,  // binary, varbinary, image
  Xml,
  Date,
  Time,
  DateTime,
  SmallDateTime,
  DateTime2,
  DateTimeOffset,
};

struct Column {
  std::string name;  // as the server reports it; empty for an unnamed column
  SqlType type = SqlType::Text;
};

struct Money {
  std::int64_t ten_thousandths = 0;
};
struct Decimal {
  std::string digits;  // the exact value as decimal text, e.g. "-1.50"
};
struct Guid {
  std::array<std::uint8_t, 16> bytes{};  // in the order the server displays them
};
struct Xml {
  std::string text;
};
struct Date {
  std::int32_t days = 0;  // since 0001-01-01
};
struct Time {
  std::uint64_t increments = 0;  // 10^-scale seconds since midnight
  std::uint8_t scale = 7;
};
struct DateTime {
  std::int32_t days = 0;        // since 1900-01-01
  std::uint32_t fragments = 0;  // 1/300 s since midnight
};
struct SmallDateTime {
  std::uint16_t days = 0;  // since 1900-01-01
  std::uint16_t minutes = 0;
};
struct DateTime2 {
  Date date;
  Time time;
};
struct DateTimeOffset {
  DateTime2 utc;
  std::int16_t offset_minutes = 0;
};

using Value =
    std::variant<std::int64_t, double, float, Money, Decimal, bool, std::string, Guid, std::vector<std::uint8_t>, Xml,
                 Date, Time, DateTime, SmallDateTime, DateTime2, DateTimeOffset>;

using Columns = std::shared_ptr<const std::vector<Column>>;

struct Row {
  Columns columns;                           // shared by the rows of one result set
  std::vector<std::optional<Value>> values;  // one per column
};

}  // namespace ve::db::sql_server
