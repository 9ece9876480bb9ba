#include "src/db/sql_server/odbc_handles.hpp"

namespace ve::db::sql_server {

SQLHENV odbc_environment() {
  // Shared by every connection of the process and never freed, as the driver is never
  // unloaded.
  static const SQLHENV env = [] {
    SQLHENV handle = nullptr;
    if (!odbc_driver()) return SQLHENV{};
    if (!SQL_SUCCEEDED(odbc().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle))) return SQLHENV{};
    odbc().SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return handle;
  }();
  return env;
}

}  // namespace ve::db::sql_server
