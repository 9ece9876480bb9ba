// ODBC handles that free themselves, and the process's one ODBC environment.
#pragma once
#include <utility>

#include "src/db/sql_server/odbc_driver.hpp"

namespace ve::db::sql_server {

template <SQLSMALLINT Type>
class OdbcHandle {
 public:
  OdbcHandle() = default;
  explicit OdbcHandle(SQLHANDLE handle) : handle_(handle) {}
  ~OdbcHandle() {
    if (handle_) odbc().SQLFreeHandle(Type, handle_);
  }
  OdbcHandle(OdbcHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  OdbcHandle& operator=(OdbcHandle&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }

  SQLHANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  SQLHANDLE handle_ = nullptr;
};

using StatementHandle = OdbcHandle<SQL_HANDLE_STMT>;

// Null when the driver cannot be loaded or cannot make one (out of memory).
SQLHENV odbc_environment();

// A new handle of the given type under `parent`; empty when the driver refuses.
template <SQLSMALLINT Type>
OdbcHandle<Type> allocate(SQLHANDLE parent) {
  SQLHANDLE handle = nullptr;
  if (!SQL_SUCCEEDED(odbc().SQLAllocHandle(Type, parent, &handle))) return {};
  return OdbcHandle<Type>(handle);
}

}  // namespace ve::db::sql_server
