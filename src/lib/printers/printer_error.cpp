/*
 * Writes a PrinterError as the page's error record.
 */
#include "src/lib/printers/printer_error.hpp"

#include <array>
#include <string_view>

#include "src/commands/error_record.hpp"

namespace ve::printers {

void to_json(nlohmann::ordered_json& j, const PrinterError& error) {
  // Indexed by the enum's value, so both must keep one order: TempFile is 1 and gives "tempFile".
  constexpr std::array<std::string_view, 3> types = {"discovery", "tempFile", "printFailed"};
  j = commands::error_record(types[static_cast<std::size_t>(error.kind)], error.message);
}

}  // namespace ve::printers
