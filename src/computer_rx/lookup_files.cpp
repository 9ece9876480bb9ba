/*
 * Answers look-ups by reading the whole reference file anew and scanning it from the top, with no
 * cache between calls. The two public look-ups differ in the field number they hand to
 * lookup_field, which does the search. read_lookup_file and tab_record_fields_unquoted also serve
 * the payment amount look-up, which runs its own loop.
 */
#include "src/computer_rx/lookup_files.hpp"

#include "src/computer_rx/tab_file.hpp"
#include "src/computer_rx/tab_file_names.hpp"
#include "src/settings/settings_file.hpp"

namespace ve::computer_rx {
namespace {

std::expected<std::string, std::string> lookup_field(std::string_view folder, std::string_view key,
                                                     std::string_view file_name, std::size_t field) {
  auto text = read_lookup_file(folder, file_name);
  if (!text) return std::unexpected(std::move(text.error()));
  LookupRecordReader reader(*text);
  for (;;) {
    auto record = reader.next();
    if (!record) return std::unexpected(std::move(record.error()));
    // The reader's result has two layers: the outer one holds an error, the inner one is empty at
    // the end of the file. They must be tested in this order before the record is used.
    if (!*record) return std::string();
    const LookupRecord& fields = **record;
    // The key is compared with the field as the reader returns it, without removing quote
    // characters the way get_payment_amount does.
    if (fields.front() != key) continue;
    return fields.size() > field ? fields[field] : std::string();
  }
}

}  // namespace

std::expected<std::string, std::string> read_lookup_file(std::string_view folder, std::string_view name) {
  return settings::read_utf8_file(resolve_in_folder(folder, name));
}

std::expected<std::string, std::string> lookup_ticket_customer(std::string_view folder, std::string_view ticket,
                                                               std::string_view file_name) {
  return lookup_field(folder, ticket, file_name, 2);
}

std::expected<std::string, std::string> lookup_customer_phone(std::string_view folder, std::string_view customer,
                                                              std::string_view file_name) {
  return lookup_field(folder, customer, file_name, 7);
}

std::vector<std::string> tab_record_fields_unquoted(const LookupRecord& record) {
  std::vector<std::string> fields;
  fields.reserve(record.size());
  for (const auto& field : record) fields.push_back(strip_quote_chars(field));
  return fields;
}

}  // namespace ve::computer_rx
