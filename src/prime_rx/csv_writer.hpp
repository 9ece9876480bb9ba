// Writes CSV records that the reader of csv_reader.hpp reads back unchanged.
#pragma once
#include <span>
#include <string>
#include <string_view>

namespace ve::prime_rx {

// One record ending in LF. A value is quoted only when it holds a comma, a
// double quote, a CR or a LF; a double quote inside is doubled.
void append_csv_record(std::string& out, std::span<const std::string_view> fields);

}  // namespace ve::prime_rx
