/*
 * Scans the order file record by record and stops at the first match, so a malformed record
 * further down does not matter.
 */
#include "src/computer_rx/fulfil_payment_amount.hpp"

#include "src/computer_rx/lookup_files.hpp"

namespace ve::computer_rx {
namespace {

constexpr std::size_t kAmountField = 24;

}  // namespace

std::expected<std::string, std::string> get_payment_amount(std::string_view ticket, std::string_view system_folder) {
  auto text = read_lookup_file(system_folder, kOrdersFile);
  if (!text) return std::unexpected(std::move(text.error()));
  LookupRecordReader records(*text);
  for (;;) {
    auto record = records.next();
    if (!record) return std::unexpected(std::move(record.error()));
    if (!*record) return std::string("0.0");
    // Quotes are stripped before the comparison, so a field 0 written as '123' still matches
    // ticket 123. The reader puts at least one field in a record, so front() has something to
    // return.
    auto fields = tab_record_fields_unquoted(**record);
    if (fields.front() != ticket) continue;
    return fields.size() > kAmountField ? fields[kAmountField] : std::string();
  }
}

}  // namespace ve::computer_rx
