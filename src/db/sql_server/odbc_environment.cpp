#include "src/db/sql_server/odbc_handles.hpp"

namespace ve::db::sql_server {

SQLHENV odbc_environment() {
  // Shared by every connection of the process and never freed: the driver manager
  // keeps its drivers loaded for it.
  static const SQLHENV env = [] {
    SQLHENV handle = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle))) return SQLHENV{};
    SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return handle;
  }();
  return env;
}

}  // namespace ve::db::sql_server
