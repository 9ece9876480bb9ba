// Connection::batch and Connection::execute: send one request and read its reply to the
// end. A server error does not stop the reading, so the whole request runs as the server
// sends it; a transport failure does.
#include <string>
#include <string_view>

#include "src/db/sql_server/client.hpp"
#include "src/db/sql_server/odbc_columns.hpp"
#include "src/db/sql_server/odbc_connection.hpp"
#include "src/db/sql_server/odbc_diagnostics.hpp"
#include "src/db/sql_server/odbc_parameters.hpp"

namespace ve::db::sql_server {
namespace {

class ReplyReader {
 public:
  ReplyReader(const Connection::Handles& connection, SQLHSTMT statement, Connection::Keep keep, bool first_set_only)
      : connection_(connection), st_(statement), keep_(keep), first_set_only_(first_set_only) {}

  // `rc` is the return of the call that sent the request.
  Reply read(SQLRETURN rc) {
    while (rc != SQL_NO_DATA) {
      if (rc != SQL_ERROR && !SQL_SUCCEEDED(rc)) {
        fail({ClientError::Kind::Failed, "Protocol error: the driver answered " + std::to_string(rc)});
        break;
      }
      if ((rc == SQL_ERROR || rc == SQL_SUCCESS_WITH_INFO) && noted_stop(rc)) break;
      if (SQL_SUCCEEDED(rc) && !result_set()) break;
      rc = odbc().SQLMoreResults(st_);
    }
    return std::move(reply_);
  }

  void fail(ClientError error) {
    if (error.kind == ClientError::Kind::TimedOut) error = connection_.timed_out_error();
    if (reply_.error) return;
    reply_.error = std::move(error);
    reply_.error_after_columns = seen_columns_;
  }

 private:
  // Takes the step's diagnostics; true when the connection cannot carry on.
  bool noted_stop(SQLRETURN rc) {
    auto records = diagnostics(SQL_HANDLE_STMT, st_);
    // A failed step without any record ends a failed statement's results; several in
    // a row mean the driver is stuck.
    silent_failures_ = rc == SQL_ERROR && records.empty() ? silent_failures_ + 1 : 0;
    auto failure = first_failure(records, rc == SQL_ERROR);
    if (failure) fail(failure->error);
    return (failure && failure->transport) || silent_failures_ >= 3;
  }

  void count() {
    SQLLEN rows = -1;
    if (SQL_SUCCEEDED(odbc().SQLRowCount(st_, &rows)) && rows >= 0)
      reply_.counts.push_back(static_cast<std::uint64_t>(rows));
  }

  // The current result: a row count, or a result set read to its end. False when
  // reading must stop.
  bool result_set() {
    SQLSMALLINT width = 0;
    odbc().SQLNumResultCols(st_, &width);
    if (width <= 0) {
      count();
      return true;
    }
    const bool wanted = keep_ == Connection::Keep::Rows && !(first_set_only_ && seen_columns_);
    seen_columns_ = true;
    std::vector<ColumnInfo> info;
    Columns columns;
    if (wanted && !reply_.error) {
      auto described = describe_columns(st_, width);
      if (described) {
        info = std::move(*described);
        auto list = std::make_shared<std::vector<Column>>();
        for (const auto& c : info) list->push_back(c.column);
        columns = std::move(list);
      } else {
        fail({ClientError::Kind::Failed, described.error()});
      }
    }
    for (;;) {
      SQLRETURN rc = odbc().SQLFetch(st_);
      if (rc == SQL_NO_DATA) break;
      if ((rc == SQL_ERROR || rc == SQL_SUCCESS_WITH_INFO) && noted_stop(rc)) return false;
      if (rc == SQL_ERROR) break;
      // Rows of a failed request are never handed out.
      if (columns && !reply_.error && !read_row(info, columns)) return false;
    }
    count();
    return true;
  }

  bool read_row(const std::vector<ColumnInfo>& info, const Columns& columns) {
    Row row{columns, {}};
    row.values.reserve(info.size());
    for (std::size_t i = 0; i < info.size(); ++i) {
      auto value = read_value(st_, static_cast<SQLUSMALLINT>(i + 1), info[i]);
      if (!value) {
        if (!value.error().conversion.empty()) {
          fail({ClientError::Kind::Failed, value.error().conversion});
          return true;
        }
        return !noted_stop(value.error().rc);
      }
      row.values.push_back(std::move(*value));
    }
    reply_.rows.push_back(std::move(row));
    return true;
  }

  const Connection::Handles& connection_;
  SQLHSTMT st_;
  Connection::Keep keep_;
  bool first_set_only_;
  bool seen_columns_ = false;
  int silent_failures_ = 0;
  Reply reply_;
};

StatementHandle new_statement(const Connection::Handles& connection) {
  auto st = allocate<SQL_HANDLE_STMT>(connection.dbc.get());
  if (st)
    odbc().SQLSetStmtAttr(st.get(), SQL_ATTR_QUERY_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(connection.query_timeout.count())), 0);
  return st;
}

Reply no_statement() {
  Reply reply;
  reply.error = ClientError{ClientError::Kind::Failed, "Protocol error: the driver refused a new statement"};
  return reply;
}

}  // namespace

Reply Connection::batch(std::string_view sql) {
  auto st = new_statement(*handles_);
  if (!st) return no_statement();
  std::string text(sql);
  SQLRETURN rc =
      odbc().SQLExecDirect(st.get(), reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
  return ReplyReader(*handles_, st.get(), Keep::Rows, true).read(rc);
}

Reply Connection::execute(const Statement& statement, Keep keep) {
  auto st = new_statement(*handles_);
  if (!st) return no_statement();
  ReplyReader reader(*handles_, st.get(), keep, false);
  BoundCall call;
  if (!call.bind(st.get(), statement)) {
    auto failure = first_failure(diagnostics(SQL_HANDLE_STMT, st.get()), true);
    reader.fail(failure->error);
    return reader.read(SQL_NO_DATA);
  }
  std::string text = call.text();
  SQLRETURN rc =
      odbc().SQLExecDirect(st.get(), reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
  return reader.read(rc);
}

}  // namespace ve::db::sql_server
