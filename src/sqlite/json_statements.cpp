/*
 * Runs one SQL statement with JSON values and returns either its rows or its change counts. Both
 * entry points go through prepare_bound, which compiles the text, turns away a second statement
 * and binds the values, and then they step the statement to its end. Nothing is stepped until
 * those checks have passed. Errors travel up as finished texts.
 */
#include "src/sqlite/json_statements.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace ve::sqlite {
namespace {

using Json = nlohmann::json;

std::string database_error(const sqlite::Error& e) { return "database error: " + e.message; }

sqlite::Value to_value(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return nullptr;
    case Json::value_t::boolean:
      return std::string(v.get<bool>() ? "true" : "false");
    case Json::value_t::number_integer:
      return v.get<std::int64_t>();
    // The JSON parser stores non-negative integers as unsigned, so an ordinary 5 arrives here and
    // only negative ones take the case above.
    case Json::value_t::number_unsigned: {
      const auto u = v.get<std::uint64_t>();
      // SQLite integers are signed 64-bit. 9223372036854775807 still binds as INTEGER; anything
      // larger becomes a REAL, which may round it.
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(u);
      return static_cast<double>(u);
    }
    case Json::value_t::number_float:
      return v.get<double>();
    case Json::value_t::string:
      return v.get<std::string>();
    default:
      return v.dump();
  }
}

nlohmann::ordered_json to_json(const sqlite::Value& v) {
  return std::visit(
      [](const auto& x) -> nlohmann::ordered_json {
        using T = std::decay_t<decltype(x)>;
        // A blob turns into an array with one number per byte; the other kinds convert directly,
        // with nullptr becoming null.
        if constexpr (std::is_same_v<T, sqlite::Blob>)
          return nlohmann::ordered_json::array_t(x.begin(), x.end());
        else
          return x;
      },
      v);
}

// The value number a parameter names ("$2" → 2); a bare "?" or a word name
// takes SQLite's own position.
std::size_t value_number(const sqlite::Statement& stmt, int index) {
  const std::string_view name = stmt.parameter_name(index);
  std::size_t n = 0;
  // The first character is the prefix and everything after it must be digits: ":2" names value 2,
  // while ":2a" falls back to the position. This matters because SQLite numbers "$" names by first
  // appearance: in "VALUES ($2, $1)" index 1 is named "$2" and must take the second value.
  if (name.size() > 1) {
    const auto digits = name.substr(1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec == std::errc() && end == digits.data() + digits.size()) return n;
  }
  return static_cast<std::size_t>(index);
}

std::expected<void, std::string> bind_values(sqlite::Statement& stmt, const Json& values) {
  if (!values.is_null() && !values.is_array()) return std::unexpected(std::string("values must be a list"));
  const std::size_t given = values.is_array() ? values.size() : 0;
  std::size_t needed = 0;
  // The count is SQLite's largest index, so "?3" alone gives three rounds; indexes 1 and 2 have no
  // name and take the values at their own positions.
  for (int i = 1; i <= stmt.parameter_count(); ++i) {
    const std::size_t n = value_number(stmt, i);
    // Zero is refused as well, since "$0" would make n - 1 wrap round to a huge index.
    if (n == 0 || n > given) {
      const std::string_view name = stmt.parameter_name(i);
      return std::unexpected("no value for parameter " + (name.empty() ? "?" + std::to_string(i) : std::string(name)) +
                             ": " + std::to_string(given) + " given");
    }
    if (auto bound = stmt.bind(i, to_value(values[n - 1])); !bound)
      return std::unexpected(database_error(bound.error()));
    needed = std::max(needed, n);
  }
  // Surplus values are an error, not ignored: three values for "$1, $2" are refused. A number used
  // twice still needs just one value.
  if (given > needed)
    return std::unexpected(std::to_string(given) + " values given for a statement that takes " +
                           std::to_string(needed));
  return {};
}

// A call runs exactly one statement; more would run unseen or be dropped.
std::expected<sqlite::Statement, std::string> prepare_one(sqlite::Connection& db, std::string_view query) {
  auto stmt = db.prepare(query);
  if (!stmt) return std::unexpected(database_error(stmt.error()));
  // The rest of the text is compiled to see whether it holds a statement. Trailing spaces or a
  // comment compile to nothing and pass; in "SELECT 1; SELECT 2" the second part is refused, and
  // neither has run.
  for (std::string_view rest = stmt->tail(); !rest.empty();) {
    auto next = db.prepare(rest);
    if (!next) return std::unexpected(database_error(next.error()));
    if (!next->empty()) return std::unexpected(std::string("only one statement can be run per call"));
    rest = next->tail();
  }
  return std::move(*stmt);
}

std::expected<sqlite::Statement, std::string> prepare_bound(sqlite::Connection& db, std::string_view query,
                                                            const Json& values) {
  auto stmt = prepare_one(db, query);
  if (!stmt) return stmt;
  if (auto bound = bind_values(*stmt, values); !bound) return std::unexpected(bound.error());
  return stmt;
}

}  // namespace

std::expected<nlohmann::ordered_json, std::string> select_rows(sqlite::Connection& db, std::string_view query,
                                                               const Json& values) {
  auto stmt = prepare_bound(db, query, values);
  if (!stmt) return std::unexpected(stmt.error());
  auto rows = nlohmann::ordered_json::array();
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::unexpected(database_error(row.error()));
    // The end of the rows is the success exit, so a query that matches nothing returns an empty
    // array.
    if (!*row) return rows;
    auto object = nlohmann::ordered_json::object();
    // Columns sharing a name share one key and the last one wins: "SELECT 1 AS a, 2 AS a" gives
    // {"a":2}. Joins need aliases to keep both.
    for (int c = 0; c < stmt->column_count(); ++c) object[std::string(stmt->column_name(c))] = to_json(stmt->column(c));
    rows.push_back(std::move(object));
  }
}

std::expected<ExecuteOutcome, std::string> execute_statement(sqlite::Connection& db, std::string_view query,
                                                             const Json& values) {
  auto stmt = prepare_bound(db, query, values);
  if (!stmt) return std::unexpected(stmt.error());
  // The running total is compared before and after, so a SELECT reports 0 and not the count left
  // by an earlier statement.
  const std::int64_t before = db.total_changes();
  // Stepping goes on to the end so that a statement returning rows, such as INSERT with RETURNING,
  // finishes; its rows are dropped.
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::unexpected(database_error(row.error()));
    if (!*row) break;
  }
  // The rowid belongs to the connection, so after an UPDATE it is still that of an earlier insert.
  return ExecuteOutcome{db.total_changes() - before, db.last_insert_rowid()};
}

}  // namespace ve::sqlite
