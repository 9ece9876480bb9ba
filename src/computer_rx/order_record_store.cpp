/*
 * Builds the insert's column list from the same db::visit_columns walk that later binds the
 * values, so names, marks and values line up by order alone. The lookup decodes the matching rows
 * before it answers. Both functions hand database errors back as text.
 */
#include "src/computer_rx/order_record_store.hpp"

namespace ve::computer_rx {
namespace {

std::string insert_statement() {
  std::string columns, marks;
  // A default record is enough here, since the walk is used for its column names and the values
  // are ignored.
  const db::ComputerRecord blank;
  db::visit_columns(blank, [&](std::string_view column, std::string_view, const auto&) {
    columns += (columns.empty() ? "" : ", ") + std::string(column);
    marks += marks.empty() ? "?" : ", ?";
  });
  return "INSERT INTO computer (" + columns + ") VALUES (" + marks + ")";
}

sqlite::Value value_of(const std::string& text) { return text; }
sqlite::Value value_of(bool flag) { return std::int64_t{flag ? 1 : 0}; }
sqlite::Value value_of(std::int32_t number) { return std::int64_t{number}; }

}  // namespace

std::expected<bool, std::string> computer_ticket_exists(sqlite::Connection& pool, std::string_view ticket) {
  auto query = pool.prepare("SELECT * FROM computer WHERE ticket_number = ?");
  if (!query) return std::unexpected(std::move(query.error().message));
  if (auto bound = query->bind(1, std::string(ticket)); !bound)
    return std::unexpected(std::move(bound.error().message));
  bool found = false;
  for (;;) {
    auto row = query->step();
    if (!row) return std::unexpected(std::move(row.error().message));
    if (!*row) return found;
    // The decoded record is dropped: a row that does not decode turns the answer into an error
    // instead of true.
    if (auto decoded = db::decode_computer_record(*query); !decoded) return std::unexpected(std::move(decoded.error()));
    found = true;
  }
}

std::expected<void, std::string> insert_computer_record(sqlite::Connection& pool, const db::ComputerRecord& record) {
  static const std::string sql = insert_statement();
  auto insert = pool.prepare(sql);
  if (!insert) return std::unexpected(std::move(insert.error().message));
  int index = 0;
  std::string failure;
  db::visit_columns(record, [&](std::string_view, std::string_view, const auto& member) {
    // SQLite numbers parameters from 1, hence the increment before use. The walk goes on after a
    // failed bind, so the first message is kept and the step is not reached.
    auto bound = insert->bind(++index, value_of(member));
    if (!bound && failure.empty()) failure = std::move(bound.error().message);
  });
  if (!failure.empty()) return std::unexpected(std::move(failure));
  if (auto done = insert->step(); !done) return std::unexpected(std::move(done.error().message));
  return {};
}

}  // namespace ve::computer_rx
