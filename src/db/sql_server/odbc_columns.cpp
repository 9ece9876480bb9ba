/*
 * Describes the columns of a result set and reads their values out of the fetched row.
 * describe_columns turns the driver's type codes into a SqlType for each column, and read_value
 * later switches on that type to choose the C type to ask for and the Value to build. Reads go
 * through fixed for values of known size or pieces for text and bytes; map and parsed then carry
 * failure, NULL and value apart. The ColumnInfo passed to read_value must be the one described for
 * the same column index.
 */
#include "src/db/sql_server/odbc_columns.hpp"

#include <odbcss.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>

#include "src/db/sql_server/value_text.hpp"

namespace ve::db::sql_server {
namespace {

// The ODBC code alone does not settle every type: money and smallmoney arrive as decimals and the
// datetime family as timestamps, so the driver's type name and the display size decide there. A
// type added here also needs a case in read_value.
std::optional<SqlType> type_of(SQLSMALLINT sql_type, std::string_view name, SQLULEN size) {
  switch (sql_type) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
      return SqlType::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return SqlType::Float;
    case SQL_REAL:
      return SqlType::Real;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      return name == "money" || name == "smallmoney" ? SqlType::Money : SqlType::Decimal;
    case SQL_BIT:
      return SqlType::Bit;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
      return SqlType::Text;
    case SQL_GUID:
      return SqlType::Guid;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return SqlType::Binary;
    case SQL_SS_XML:
      return SqlType::Xml;
    case SQL_TYPE_DATE:
      return SqlType::Date;
    case SQL_SS_TIME2:
      return SqlType::Time;
    case SQL_SS_TIMESTAMPOFFSET:
      return SqlType::DateTimeOffset;
    case SQL_TYPE_TIMESTAMP:
      // FreeTDS names smalldatetime "datetime" too; its 16-character display tells it apart.
      if (name == "datetime2") return SqlType::DateTime2;
      if (name == "smalldatetime" || size == 16) return SqlType::SmallDateTime;
      return SqlType::DateTime;
    default:
      return std::nullopt;
  }
}

using Read = std::expected<std::optional<Value>, ReadFailure>;

// Carries SQL_ERROR although the driver call succeeded; the non-empty text is what tells this
// failure from one the driver reported.
ReadFailure conversion(const ColumnInfo& info, std::string_view text) {
  return {SQL_ERROR, "Conversion error: column `" + info.column.name + "` holds \"" + std::string(text) +
                         "\", which does not read as its type"};
}

// A fixed-size value; absent for NULL.
template <class T>
std::expected<std::optional<T>, ReadFailure> fixed(SQLHSTMT st, SQLUSMALLINT index, SQLSMALLINT c_type) {
  T value{};
  SQLLEN indicator = 0;
  SQLRETURN rc = odbc().SQLGetData(st, index, c_type, &value, sizeof value, &indicator);
  // The text stays empty, so whoever receives the failure has to look for the reason in the
  // driver's diagnostics, before another call on the statement clears them.
  if (!SQL_SUCCEEDED(rc)) return std::unexpected(ReadFailure{rc, {}});
  // The indicator must be checked before the value is used: for NULL the value is still the zero
  // it was initialised with, and would pass for a real 0.
  if (indicator == SQL_NULL_DATA) return std::optional<T>{};
  return std::optional<T>{value};
}

// A value of any length, read piece by piece: text as UTF-8 (each piece ends in a NUL
// the driver adds), or bytes.
std::expected<std::optional<std::string>, ReadFailure> pieces(SQLHSTMT st, SQLUSMALLINT index, SQLSMALLINT c_type) {
  // The NUL takes a byte of every text piece, so 8191 bytes of text fit in the buffer but 8192 of
  // binary.
  const SQLLEN terminator = c_type == SQL_C_CHAR ? 1 : 0;
  std::string data;
  char buffer[8192];
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN rc = odbc().SQLGetData(st, index, c_type, buffer, sizeof buffer, &indicator);
    // The previous piece ended the value exactly, which can be learnt only by asking again when
    // the driver gave no total. ODBC also answers this way when a column already read to its end
    // is read again.
    if (rc == SQL_NO_DATA) return std::optional<std::string>{std::move(data)};
    if (!SQL_SUCCEEDED(rc)) return std::unexpected(ReadFailure{rc, {}});
    // NULL is kept apart from an empty value, which has an indicator of 0 and gives an empty
    // string.
    if (indicator == SQL_NULL_DATA) return std::optional<std::string>{};
    const SQLLEN room = static_cast<SQLLEN>(sizeof buffer) - terminator;
    // The indicator is the length left before this call, or SQL_NO_TOTAL. Success with information
    // may also be a mere warning, so the length is checked too. Text of 10000 bytes first reports
    // 10000, more than 8191, and yields 8191 bytes; the next call reports 1809 and ends the loop.
    const bool more = rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > room);
    data.append(buffer, static_cast<std::size_t>(more ? room : indicator));
    if (!more) return std::optional<std::string>{std::move(data)};
  }
}

std::int32_t days_since(const SQL_DATE_STRUCT& d, std::chrono::sys_days epoch) {
  return days_between(d.year, d.month, d.day, epoch);
}

SQL_DATE_STRUCT date_part(const SQL_TIMESTAMP_STRUCT& t) { return {t.year, t.month, t.day}; }

// Builds the Value only when there is something to build from; failures and NULL pass through
// unchanged. The result is handed to make as a modifiable reference, which lets the text readers
// move their string out instead of copying it.
template <class T, class Make>
Read map(std::expected<std::optional<T>, ReadFailure> read, Make make) {
  if (!read) return std::unexpected(read.error());
  if (!*read) return std::optional<Value>{};
  return std::optional<Value>{make(**read)};
}

Read timestamp(SQLHSTMT st, SQLUSMALLINT index, const ColumnInfo& info) {
  return map(fixed<SQL_TIMESTAMP_STRUCT>(st, index, SQL_C_TYPE_TIMESTAMP), [&](const SQL_TIMESTAMP_STRUCT& t) -> Value {
    const std::uint64_t ns = nanoseconds_of_day(t.hour, t.minute, t.second, t.fraction);
    switch (info.column.type) {
      case SqlType::SmallDateTime:
        // Whole minutes since midnight, at most 1439, so 13:45 is stored as 825; the seconds are
        // left out.
        return SmallDateTime{static_cast<std::uint16_t>(days_since(date_part(t), kDay1900)),
                             static_cast<std::uint16_t>(t.hour * 60 + t.minute)};
      case SqlType::DateTime2:
        // Counts its days from kDayOne, where the two older types use kDay1900; the column's scale
        // sets the precision of the time.
        return DateTime2{{days_since(date_part(t), kDayOne)}, time_of_day(ns, info.scale)};
      default: {
        // The driver hands datetime's 1/300 s over as whole milliseconds, rounded.
        const std::uint64_t ms = t.fraction / 1'000'000;
        // Ticks of 1/300 s since midnight. Adding 5 before dividing by 10 rounds to the nearest
        // tick, which undoes the driver's rounding: 3 ms gives 14 / 10 = 1, 7 ms gives 26 / 10 = 2
        // and 997 ms gives 2996 / 10 = 299.
        const auto seconds = static_cast<std::uint32_t>((t.hour * 60u + t.minute) * 60u + t.second);
        return DateTime{days_since(date_part(t), kDay1900),
                        seconds * 300 + static_cast<std::uint32_t>((ms * 3 + 5) / 10)};
      }
    }
  });
}

// Values the driver only hands over as text.
template <class Parse>
Read parsed(SQLHSTMT st, SQLUSMALLINT index, const ColumnInfo& info, Parse parse) {
  auto text = pieces(st, index, SQL_C_CHAR);
  if (!text) return std::unexpected(text.error());
  if (!*text) return std::optional<Value>{};
  // The parser gets only a view, so the text is still there for the error message if it does not
  // parse.
  auto value = parse(std::string_view(**text));
  if (!value) return std::unexpected(conversion(info, **text));
  return std::optional<Value>{std::move(*value)};
}

}  // namespace

// Fails on the first column without a SqlType, so a result set is described in full or not at all.
// A count of 0 gives an empty list.
std::expected<std::vector<ColumnInfo>, std::string> describe_columns(SQLHSTMT st, SQLSMALLINT count) {
  std::vector<ColumnInfo> columns;
  // ODBC numbers columns from 1, while the returned list starts at 0: column i is described by
  // entry i - 1.
  for (SQLUSMALLINT i = 1; i <= count; ++i) {
    SQLCHAR name[1024] = {};  // 128 characters at most
    SQLSMALLINT name_length = 0, sql_type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    odbc().SQLDescribeCol(st, i, name, sizeof name, &name_length, &sql_type, &size, &digits, &nullable);
    SQLCHAR type_name[128] = {};
    SQLSMALLINT type_name_length = 0;
    odbc().SQLColAttribute(st, i, SQL_DESC_TYPE_NAME, type_name, sizeof type_name, &type_name_length, nullptr);
    std::string column_name(reinterpret_cast<const char*>(name));
    std::string_view type_text(reinterpret_cast<const char*>(type_name));
    auto type = type_of(sql_type, type_text, size);
    if (!type)
      return std::unexpected("Conversion error: column `" + column_name + "` has the type " + std::string(type_text) +
                             ", which has no JSON form");
    // Decimal columns report their own scale in digits, up to 38, which the clamp cuts to 9. This
    // does no harm, as scale is used only for the time types.
    columns.push_back(
        {{std::move(column_name), *type}, static_cast<std::uint8_t>(std::clamp<SQLSMALLINT>(digits, 0, 9))});
  }
  return columns;
}

// Reads the column from the current row, so a fetch must have succeeded first. Each column should
// be read once per row, since the driver does not hand a finished value out again.
Read read_value(SQLHSTMT st, SQLUSMALLINT index, const ColumnInfo& info) {
  switch (info.column.type) {
    case SqlType::Integer:
      // Every integer width is fetched as 64 bits, so tinyint through bigint share this case.
      return map(fixed<SQLBIGINT>(st, index, SQL_C_SBIGINT), [](SQLBIGINT v) -> Value { return std::int64_t{v}; });
    case SqlType::Float:
      return map(fixed<double>(st, index, SQL_C_DOUBLE), [](double v) -> Value { return v; });
    case SqlType::Real:
      return map(fixed<float>(st, index, SQL_C_FLOAT), [](float v) -> Value { return v; });
    case SqlType::Bit:
      return map(fixed<unsigned char>(st, index, SQL_C_BIT), [](unsigned char v) -> Value { return v != 0; });
    case SqlType::Money:
      return parsed(st, index, info, [](std::string_view t) -> std::optional<Value> {
        if (auto units = parse_money(t)) return Money{*units};
        return std::nullopt;
      });
    // Kept as the driver's text, because a double could not hold all the digits of a long decimal.
    case SqlType::Decimal:
      return map(pieces(st, index, SQL_C_CHAR), [](std::string& t) -> Value { return Decimal{std::move(t)}; });
    case SqlType::Text:
      return map(pieces(st, index, SQL_C_CHAR), [](std::string& t) -> Value { return std::move(t); });
    case SqlType::Xml:
      return map(pieces(st, index, SQL_C_CHAR), [](std::string& t) -> Value { return Xml{std::move(t)}; });
    case SqlType::Binary:
      return map(pieces(st, index, SQL_C_BINARY),
                 [](std::string& t) -> Value { return std::vector<std::uint8_t>(t.begin(), t.end()); });
    case SqlType::Guid:
      // The first three fields are native integers and are written out highest byte first, so the
      // bytes follow the printed form: Data1 0x0b7e1c9a becomes 0b 7e 1c 9a. Data4 is already a
      // byte array and is copied as it stands.
      return map(fixed<SQLGUID>(st, index, SQL_C_GUID), [](const SQLGUID& g) -> Value {
        Guid guid;
        for (int i = 0; i < 4; ++i) guid.bytes[i] = static_cast<std::uint8_t>(g.Data1 >> (24 - 8 * i));
        for (int i = 0; i < 2; ++i) guid.bytes[4 + i] = static_cast<std::uint8_t>(g.Data2 >> (8 - 8 * i));
        for (int i = 0; i < 2; ++i) guid.bytes[6 + i] = static_cast<std::uint8_t>(g.Data3 >> (8 - 8 * i));
        std::memcpy(guid.bytes.data() + 8, g.Data4, 8);
        return guid;
      });
    case SqlType::Date:
      return map(fixed<SQL_DATE_STRUCT>(st, index, SQL_C_TYPE_DATE),
                 [](const SQL_DATE_STRUCT& d) -> Value { return Date{days_since(d, kDayOne)}; });
    case SqlType::Time:
      return parsed(st, index, info, [&](std::string_view t) -> std::optional<Value> {
        if (auto v = parse_time(t, info.scale)) return *v;
        return std::nullopt;
      });
    case SqlType::DateTimeOffset:
      return parsed(st, index, info, [&](std::string_view t) -> std::optional<Value> {
        if (auto v = parse_date_time_offset(t, info.scale)) return *v;
        return std::nullopt;
      });
    case SqlType::DateTime:
    case SqlType::SmallDateTime:
    case SqlType::DateTime2:
      return timestamp(st, index, info);
  }
  // Every case above returns, so only a type without a case gets here.
  return std::unexpected(ReadFailure{SQL_ERROR, {}});
}

}  // namespace ve::db::sql_server
