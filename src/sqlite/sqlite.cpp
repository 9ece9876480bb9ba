/*
 * Wraps SQLite's C interface in owning objects whose failures come back as Error values. A
 * Connection prepares Statements; a Statement is bound, stepped, and read column by column while
 * it stands on a row. A Transaction rolls back when destroyed unless its commit succeeded. Errors
 * are read from the connection's latest state, so error_of has to run before another call on the
 * same connection.
 */
#include "src/sqlite/sqlite.hpp"

#include <sqlite3.h>

namespace ve::sqlite {
namespace {

// Stops the build if kMisuse and SQLite's own number ever differ.
static_assert(kMisuse == SQLITE_MISUSE);

// Only refuse_other_files() installs an authorizer, so a refusal is always its own.
// A denied function is reported as a plain error ("not authorized to use function: …").
Error error_of(sqlite3* db) {
  const int code = sqlite3_extended_errcode(db);
  const std::string_view message = sqlite3_errmsg(db);
  const bool refused = code == SQLITE_AUTH || message.starts_with("not authorized to use function:");
  return Error{code, refused ? std::string(kRefusedMessage) : std::string(message)};
}

// SQLite calls this while it compiles a statement, so a denied one fails in prepare and never
// runs. For SQLITE_FUNCTION the name comes in the second text argument, and it is compared without
// regard to case, as SQL itself treats function names.
int refuse_other_files_hook(void*, int action, const char*, const char* function, const char*, const char*) {
  if (action == SQLITE_ATTACH || action == SQLITE_DETACH) return SQLITE_DENY;
  if (action == SQLITE_FUNCTION && function && sqlite3_stricmp(function, "load_extension") == 0) return SQLITE_DENY;
  return SQLITE_OK;
}

int open_flags(Access access) {
  switch (access) {
    case Access::ReadWriteCreate:
      return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    case Access::ReadWrite:
      return SQLITE_OPEN_READWRITE;
    case Access::ReadOnly:
      return SQLITE_OPEN_READONLY;
  }
  // Reached only by a value outside the enum, which gets the least access.
  return SQLITE_OPEN_READONLY;
}

}  // namespace

// The _v2 close waits for statements still open, so a Connection may be destroyed before its
// Statements are finalized.
void Connection::Close::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

Result<Connection> Connection::open(const std::filesystem::path& file, Access access) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, open_flags(access) | SQLITE_OPEN_EXRESCODE, nullptr);
  // SQLite usually returns a handle even when opening fails, and it must be closed. Taking
  // ownership before looking at rc covers that, and the handle still supplies the error text.
  // Without a handle, only the code's general text is available.
  Connection connection(raw);
  if (rc != SQLITE_OK) {
    if (!raw) return std::unexpected(Error{rc, sqlite3_errstr(rc)});
    return std::unexpected(error_of(raw));
  }
  sqlite3_extended_result_codes(raw, 1);
  // A locked database is waited for up to this long before a call fails as busy.
  sqlite3_busy_timeout(raw, static_cast<int>(busy_timeout.count()));
  return connection;
}

void Connection::refuse_other_files() {
  // The limit of 0 leaves no room for attached databases, the next call switches off the C
  // interface for loading extensions, and the authorizer refuses the SQL forms. All three belong
  // to this connection and not to the file, so another connection needs its own call.
  sqlite3_limit(db_.get(), SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_set_authorizer(db_.get(), refuse_other_files_hook, nullptr);
}

// Runs every statement in the text, in order, and stops at the first that fails. Those before it
// keep their effect unless a transaction around the call is rolled back. Rows are discarded.
Result<> Connection::execute(std::string_view sql) {
  // sqlite3_exec needs a terminated text.
  const std::string text(sql);
  char* message = nullptr;
  if (sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return {};
  Error error = error_of(db_.get());
  // For SQLITE_AUTH the text set by error_of is kept in place of SQLite's own.
  if (message && error.code != SQLITE_AUTH) error.message = message;
  // SQLite allocated this text, so SQLite must free it; null is accepted.
  sqlite3_free(message);
  return std::unexpected(std::move(error));
}

Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  // The length is passed because a string_view need not end in a NUL.
  if (sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &stmt, &tail) != SQLITE_OK)
    return std::unexpected(error_of(db_.get()));
  // The tail is where compiling stopped: for "SELECT 1; SELECT 2" it is " SELECT 2". It is a view
  // into the caller's text, which must outlive its use.
  const auto used = static_cast<std::size_t>(tail - sql.data());
  return Statement(db_.get(), stmt, sql.substr(used));
}

Result<> Connection::use_write_ahead_log() {
  auto pragma = prepare("PRAGMA journal_mode=WAL");
  if (!pragma) return std::unexpected(pragma.error());
  auto row = pragma->step();
  if (!row) return std::unexpected(row.error());
  // Without an error SQLite still keeps the mode it had where the log cannot be had.
  const Value mode = *row ? pragma->column(0) : Value{};
  const auto* text = std::get_if<std::string>(&mode);
  if (text && *text == "wal") return {};
  return std::unexpected(Error{SQLITE_ERROR, "the journal stays in mode " + (text ? *text : std::string("unknown"))});
}

std::int64_t Connection::total_changes() const { return sqlite3_total_changes64(db_.get()); }

std::int64_t Connection::changes() const { return sqlite3_changes64(db_.get()); }

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_.get()); }

// SQLite turns autocommit off from BEGIN until COMMIT or ROLLBACK, so 0 means a transaction is
// open.
bool Connection::in_transaction() const { return sqlite3_get_autocommit(db_.get()) == 0; }

void Statement::Finalize::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

// This is the largest parameter index, which can exceed the number of parameters written: "?5"
// alone gives 5.
int Statement::parameter_count() const { return sqlite3_bind_parameter_count(stmt_.get()); }

std::string_view Statement::parameter_name(int index) const {
  const char* name = sqlite3_bind_parameter_name(stmt_.get(), index);
  return name ? name : "";
}

Result<> Statement::bind(int index, const Value& value) {
  sqlite3_stmt* s = stmt_.get();
  // SQLITE_TRANSIENT makes SQLite copy text and blobs during the call, so the value may be
  // destroyed right afterwards.
  const int rc = std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>)
          return sqlite3_bind_null(s, index);
        else if constexpr (std::is_same_v<T, std::int64_t>)
          return sqlite3_bind_int64(s, index, v);
        else if constexpr (std::is_same_v<T, double>)
          return sqlite3_bind_double(s, index, v);
        else if constexpr (std::is_same_v<T, std::string>)
          return sqlite3_bind_text64(s, index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        // A null pointer would bind NULL, not an empty blob.
        else if (v.empty())
          return sqlite3_bind_zeroblob(s, index, 0);
        else
          return sqlite3_bind_blob64(s, index, v.data(), v.size(), SQLITE_TRANSIENT);
      },
      value);
  if (rc != SQLITE_OK) return std::unexpected(error_of(db_));
  return {};
}

// Binds without a copy: the text must stay alive and unchanged until the parameter is bound again,
// reset() is called or the statement is destroyed. A view with a null data pointer binds NULL, not
// an empty text.
Result<> Statement::bind_borrowed(int index, std::string_view text) {
  if (sqlite3_bind_text64(stmt_.get(), index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK)
    return std::unexpected(error_of(db_));
  return {};
}

Result<bool> Statement::step() {
  // Empty or comment-only SQL compiles to no statement; it counts as finished, with no rows.
  if (!stmt_) return false;
  switch (sqlite3_step(stmt_.get())) {
    case SQLITE_ROW:
      return true;
    case SQLITE_DONE:
      return false;
    default:
      return std::unexpected(error_of(db_));
  }
}

// Resetting alone would keep the old values. Clearing them makes each parameter NULL until it is
// bound again, so no value carries over to the next run.
void Statement::reset() {
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
}

int Statement::column_count() const { return sqlite3_column_count(stmt_.get()); }

std::string_view Statement::column_name(int index) const {
  const char* name = sqlite3_column_name(stmt_.get(), index);
  return name ? name : "";
}

Value Statement::column(int index) const {
  sqlite3_stmt* s = stmt_.get();
  // The type is asked for first, because it is not dependable once a read has converted the value.
  switch (sqlite3_column_type(s, index)) {
    case SQLITE_INTEGER:
      return std::int64_t{sqlite3_column_int64(s, index)};
    case SQLITE_FLOAT:
      return sqlite3_column_double(s, index);
    case SQLITE_TEXT: {
      // The text is fetched before its size, since fetching may convert the encoding and so change
      // the byte count. Using that count keeps a NUL inside the text.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
      return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, index)));
    }
    case SQLITE_BLOB: {
      // An empty blob comes back as a null pointer with size 0, which gives an empty Blob.
      const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, index));
      return Blob(bytes, bytes + sqlite3_column_bytes(s, index));
    }
    default:
      return nullptr;
  }
}

Result<Transaction> Transaction::begin(Connection& connection) {
  // IMMEDIATE takes the write lock at the start, so contention with another writer shows up here
  // and not at a later write.
  if (auto begun = connection.execute("BEGIN IMMEDIATE"); !begun) return std::unexpected(begun.error());
  return Transaction(connection);
}

Result<> Transaction::commit() {
  auto committed = connection_->execute("COMMIT");
  // A failed COMMIT leaves the transaction open; the destructor rolls it back.
  if (committed) connection_ = nullptr;
  return committed;
}

// A null connection_ marks a committed transaction. A failed rollback goes unreported, as a
// destructor has no result to return.
Transaction::~Transaction() {
  if (connection_) (void)connection_->execute("ROLLBACK");
}

}  // namespace ve::sqlite
