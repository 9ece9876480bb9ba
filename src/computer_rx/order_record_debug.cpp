/*
 * Lets db::visit_columns drive one generic lambda, which picks the text form of each value from
 * its static type.
 */
#include "src/computer_rx/order_record_debug.hpp"

#include "src/text/debug_text.hpp"

namespace ve::computer_rx {

std::string debug_computer_record(const db::ComputerRecord& record) {
  std::string text = "ComputerRecord {";
  const char* separator = " ";
  db::visit_columns(record, [&](std::string_view column, std::string_view, const auto& value) {
    using T = std::remove_cvref_t<decltype(value)>;
    text += separator;
    text += column;
    text += ": ";
    // bool needs a branch of its own, as std::to_string would promote it to int and print 0 or 1.
    if constexpr (std::is_same_v<T, std::string>)
      text += text::debug_quoted(value);
    else if constexpr (std::is_same_v<T, bool>)
      text += value ? "true" : "false";
    else
      text += std::to_string(value);
    separator = ", ";
  });
  return text + " }";
}

}  // namespace ve::computer_rx
