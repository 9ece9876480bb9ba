// FreeTDS's ODBC driver, loaded by the program itself rather than through a driver
// manager: unixODBC keeps only the number and text of a failed connect's messages and
// frees the driver's records, so a refused login would lose its line and class.
#pragma once
#include <sql.h>
#include <sqlext.h>

namespace ve::db::sql_server {

// The driver's entry points the connector calls, typed as the ODBC headers declare them.
struct OdbcDriver {
  decltype(&::SQLAllocHandle) SQLAllocHandle;
  decltype(&::SQLFreeHandle) SQLFreeHandle;
  decltype(&::SQLSetEnvAttr) SQLSetEnvAttr;
  decltype(&::SQLSetConnectAttr) SQLSetConnectAttr;
  decltype(&::SQLSetStmtAttr) SQLSetStmtAttr;
  decltype(&::SQLDriverConnect) SQLDriverConnect;
  decltype(&::SQLDisconnect) SQLDisconnect;
  decltype(&::SQLBindParameter) SQLBindParameter;
  decltype(&::SQLExecDirect) SQLExecDirect;
  decltype(&::SQLNumResultCols) SQLNumResultCols;
  decltype(&::SQLDescribeCol) SQLDescribeCol;
  decltype(&::SQLColAttribute) SQLColAttribute;
  decltype(&::SQLFetch) SQLFetch;
  decltype(&::SQLGetData) SQLGetData;
  decltype(&::SQLRowCount) SQLRowCount;
  decltype(&::SQLMoreResults) SQLMoreResults;
  decltype(&::SQLGetDiagRec) SQLGetDiagRec;
  decltype(&::SQLGetDiagField) SQLGetDiagField;
};

// Loaded once per process and never unloaded; null when the driver cannot be loaded.
const OdbcDriver* odbc_driver();

// The loaded driver, for code that holds a handle (only a loaded driver makes one).
inline const OdbcDriver& odbc() { return *odbc_driver(); }

}  // namespace ve::db::sql_server
