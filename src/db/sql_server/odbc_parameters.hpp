// The sp_executesql call through ODBC: "{call sp_executesql(?,?,…)}" with the statement
// text and the declaration list as nvarchar(max), then one marker per value with the SQL
// type that matches its declaration. The driver sends it as an RPC by name with the
// values by position.
#pragma once
#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "src/db/sql_server/odbc_handles.hpp"
#include "src/db/sql_server/statement.hpp"

namespace ve::db::sql_server {

class BoundCall {
 public:
  // Binds every marker of the call; the driver reads the buffers when the call is
  // executed, so the object must outlive that. False when the driver refuses a binding.
  bool bind(SQLHSTMT statement, const Statement& request);
  const std::string& text() const { return text_; }

 private:
  bool text_marker(SQLHSTMT st, SQLUSMALLINT marker, const std::string& value, SQLSMALLINT sql_type, SQLULEN size);

  std::string text_;
  // Deques: bound addresses must not move while more are added.
  std::deque<std::string> texts_;
  std::deque<Parameter::Value> values_;
  std::deque<unsigned char> bits_;
  std::deque<SQLLEN> lengths_;
};

}  // namespace ve::db::sql_server
