/*
 * Loads the ODBC driver library and fills a table with its entry points, through which the
 * connector makes its ODBC calls. The table is handed out complete or not at all.
 */
#include "src/db/sql_server/odbc_driver.hpp"

#include "src/platform/shared_library.hpp"

namespace ve::db::sql_server {
namespace {

using platform::resolve;

const OdbcDriver* load() {
  // Local: the driver's SQL* names stay out of the program's global scope.
  void* library = platform::open_shared_library(VE_TDSODBC_PATH);
  if (!library) return nullptr;
  // Static, since the returned pointer has to stay valid for the life of the process.
  static OdbcDriver d;
// One name serves as both the symbol looked up and the member filled, so the two cannot drift
// apart.
#define VE_RESOLVE(name) resolve(library, #name, d.name)
  const bool complete = VE_RESOLVE(SQLAllocHandle) && VE_RESOLVE(SQLFreeHandle) && VE_RESOLVE(SQLSetEnvAttr) &&
                        VE_RESOLVE(SQLSetConnectAttr) && VE_RESOLVE(SQLSetStmtAttr) && VE_RESOLVE(SQLDriverConnect) &&
                        VE_RESOLVE(SQLDisconnect) && VE_RESOLVE(SQLBindParameter) && VE_RESOLVE(SQLExecDirect) &&
                        VE_RESOLVE(SQLNumResultCols) && VE_RESOLVE(SQLDescribeCol) && VE_RESOLVE(SQLColAttribute) &&
                        VE_RESOLVE(SQLFetch) && VE_RESOLVE(SQLGetData) && VE_RESOLVE(SQLRowCount) &&
                        VE_RESOLVE(SQLMoreResults) && VE_RESOLVE(SQLGetDiagRec) && VE_RESOLVE(SQLGetDiagField);
#undef VE_RESOLVE
  if (!complete) {
    platform::close_shared_library(library);
    return nullptr;
  }
  return &d;
}

}  // namespace

const OdbcDriver* odbc_driver() {
  // The language runs this initialiser once even when threads race for it. A failed load is
  // remembered as null and not tried again.
  static const OdbcDriver* const driver = load();
  return driver;
}

}  // namespace ve::db::sql_server
