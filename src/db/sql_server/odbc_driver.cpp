#include "src/db/sql_server/odbc_driver.hpp"

#include <dlfcn.h>

namespace ve::db::sql_server {
namespace {

template <class F>
bool resolve(void* library, const char* name, F& slot) {
  slot = reinterpret_cast<F>(dlsym(library, name));
  return slot != nullptr;
}

const OdbcDriver* load() {
  // RTLD_LOCAL: the driver's SQL* names stay out of the program's global scope.
  void* library = dlopen(VE_TDSODBC_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  static OdbcDriver d;
#define VE_RESOLVE(name) resolve(library, #name, d.name)
  const bool complete = VE_RESOLVE(SQLAllocHandle) && VE_RESOLVE(SQLFreeHandle) && VE_RESOLVE(SQLSetEnvAttr) &&
                        VE_RESOLVE(SQLSetConnectAttr) && VE_RESOLVE(SQLSetStmtAttr) && VE_RESOLVE(SQLDriverConnect) &&
                        VE_RESOLVE(SQLDisconnect) && VE_RESOLVE(SQLBindParameter) && VE_RESOLVE(SQLExecDirect) &&
                        VE_RESOLVE(SQLNumResultCols) && VE_RESOLVE(SQLDescribeCol) && VE_RESOLVE(SQLColAttribute) &&
                        VE_RESOLVE(SQLFetch) && VE_RESOLVE(SQLGetData) && VE_RESOLVE(SQLRowCount) &&
                        VE_RESOLVE(SQLMoreResults) && VE_RESOLVE(SQLGetDiagRec) && VE_RESOLVE(SQLGetDiagField);
#undef VE_RESOLVE
  if (!complete) {
    dlclose(library);
    return nullptr;
  }
  return &d;
}

}  // namespace

const OdbcDriver* odbc_driver() {
  static const OdbcDriver* const driver = load();
  return driver;
}

}  // namespace ve::db::sql_server
