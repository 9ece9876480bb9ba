// A small owning layer over the SQLite C API: connections, prepared statements,
// values and write transactions. Failures come back as values carrying SQLite's
// own code and text. Every connection waits up to five seconds for another
// connection's lock instead of failing at once, because the page's service and
// the backend's pools write the same file.
#pragma once
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ve::sqlite {

struct Error {
  int code = 0;         // SQLite's extended result code
  std::string message;  // SQLite's text for it
};

// SQLITE_MISUSE, for the wrapper's callers that refuse a call before SQLite sees it.
inline constexpr int kMisuse = 21;

template <class T = void>
using Result = std::expected<T, Error>;

using Blob = std::vector<std::uint8_t>;
// One SQL value by storage class: NULL, INTEGER, REAL, TEXT, BLOB.
using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string, Blob>;

enum class Access {
  ReadWriteCreate,  // creates a missing file
  ReadWrite,        // a missing file is an error
  ReadOnly,
};

inline constexpr std::chrono::milliseconds busy_timeout{5000};

inline constexpr std::string_view kRefusedMessage =
    "not authorized: ATTACH, DETACH, VACUUM and loading extensions are refused on this connection";

class Statement;

// One connection; used by one thread at a time.
class Connection {
 public:
  static Result<Connection> open(const std::filesystem::path& file, Access access);

  // Runs every statement of the text, in order, stopping at the first failure.
  Result<> execute(std::string_view sql);
  // Prepares the first statement of the text; Statement::tail holds the rest.
  // A text of only blanks and comments gives an empty statement.
  // The statement must not outlive the connection.
  Result<Statement> prepare(std::string_view sql);

  // For connections that run SQL from outside the program: ATTACH, DETACH, VACUUM
  // (which attaches its target) and extension loading are refused from now on, with
  // the error kRefusedMessage, so the SQL reaches no file but this one.
  void refuse_other_files();

  // Commits go to the file's write-ahead log from now on, for every connection to
  // it: a commit then syncs the disk once, where the rollback journal syncs it two
  // or three times. Every commit stays durable (synchronous=FULL, the default).
  Result<> use_write_ahead_log();

  // Rows written since the connection opened, triggers included.
  std::int64_t total_changes() const;
  // Rows the last finished INSERT, UPDATE or DELETE changed itself, triggers left out.
  std::int64_t changes() const;
  std::int64_t last_insert_rowid() const;
  // Inside a transaction that BEGIN opened and nothing has ended yet.
  bool in_transaction() const;

 private:
  struct Close {
    void operator()(sqlite3* db) const;
  };
  explicit Connection(sqlite3* db) : db_(db) {}
  std::unique_ptr<sqlite3, Close> db_;
};

class Statement {
 public:
  // No statement at all: binds nothing, steps straight to done.
  bool empty() const { return !stmt_; }
  // Parameters are numbered from 1.
  int parameter_count() const;
  // The parameter as written ("$2", ":name", "?3"); empty for a bare "?".
  std::string_view parameter_name(int index) const;
  Result<> bind(int index, const Value& value);
  // Bound without a copy: the text must stay as it is until the statement is reset.
  Result<> bind_borrowed(int index, std::string_view text);

  // True while a row is ready to be read, false once the statement is done.
  Result<bool> step();
  // Ready to run again from the start, every parameter unbound (NULL); a failure
  // of the last step was already reported by step().
  void reset();

  // Columns are numbered from 0.
  int column_count() const;
  std::string_view column_name(int index) const;
  Value column(int index) const;

  // The text after the prepared statement: empty, blanks or further statements.
  std::string_view tail() const { return tail_; }

 private:
  friend class Connection;
  struct Finalize {
    void operator()(sqlite3_stmt* stmt) const;
  };
  Statement(sqlite3* db, sqlite3_stmt* stmt, std::string_view tail) : db_(db), stmt_(stmt), tail_(tail) {}
  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, Finalize> stmt_;
  std::string_view tail_;
};

// A write transaction taken at once (BEGIN IMMEDIATE), so two writers wait for
// each other instead of deadlocking on a lock upgrade. Rolled back unless committed.
class Transaction {
 public:
  static Result<Transaction> begin(Connection& connection);
  Result<> commit();

  Transaction(Transaction&& other) noexcept : connection_(std::exchange(other.connection_, nullptr)) {}
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

 private:
  explicit Transaction(Connection& connection) : connection_(&connection) {}
  Connection* connection_;
};

}  // namespace ve::sqlite
