// One write statement of the PrimeRx passes and commands, run to its end.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "src/sqlite/sqlite.hpp"

namespace ve::prime_rx {

// Binds the values to the statement's parameters in order; the rows it changed.
sqlite::Result<std::int64_t> run_statement(sqlite::Connection& db, std::string_view sql,
                                           std::initializer_list<sqlite::Value> values = {});

}  // namespace ve::prime_rx
