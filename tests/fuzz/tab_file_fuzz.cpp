// libFuzzer target for the ComputerRx order files: a `.TAB` file's rows and the
// order they make, and the records of the LORD.txt lookup file and the payment
// amount read from it. The whole input is read as each.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "src/computer_rx/fulfil_payment_amount.hpp"
#include "src/computer_rx/lookup_files.hpp"
#include "src/computer_rx/lookup_files_reader.hpp"
#include "src/computer_rx/order_record.hpp"
#include "src/computer_rx/tab_file.hpp"
#include "src/text/utf8.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace {

using namespace ve::computer_rx;

bool has_quote(std::string_view text) { return text.find_first_of("\"'") != std::string_view::npos; }

void check_tab_file(std::string_view text) {
  const std::string unquoted = strip_quote_chars(text);
  VE_FUZZ_CHECK(!has_quote(unquoted));
  const TabRows rows = split_tab_rows(unquoted);
  for (const auto& row : rows) {
    bool blank = true;
    for (const auto& column : row) {
      VE_FUZZ_CHECK(column.find_first_of("\t\n") == std::string::npos);
      VE_FUZZ_CHECK(column.empty() || (column.front() != ' ' && column.back() != ' '));
      blank = blank && column.empty();
    }
    // A row cut at the columns kept may be blank in them, not in its line.
    VE_FUZZ_CHECK(!blank || row.size() == kKeptColumns);
  }
  // Only a missing or short first row keeps a file from being an order.
  static const ve::settings::StoredLocation ship_from{"Acme Pharmacy", "1 Main St", "Suite 9", "Springfield", "IL",
                                                      "62701",         "Pat Doe",   "555-0100"};
  static const ve::settings::StoredLocationDefaults price_level{"PL-3", "Same Day", 7, 1.0f};
  const auto order = convert_to_multiple_obj(rows, ship_from, price_level, false);
  VE_FUZZ_CHECK(order.has_value() == (!rows.empty() && rows.front().size() >= 16));
  (void)join_rx_numbers(rows);
}

void check_lookup_file(std::string_view text) {
  LookupRecordReader reader(text);
  std::optional<std::size_t> fields;
  for (std::size_t records = 0;; ++records) {
    VE_FUZZ_CHECK(records <= text.size());  // every record takes at least one byte
    const auto record = reader.next();
    if (!record || !*record) break;
    if (!fields) fields = (*record)->size();
    VE_FUZZ_CHECK((*record)->size() == *fields);
    for (const auto& field : tab_record_fields_unquoted(**record)) VE_FUZZ_CHECK(!has_quote(field));
  }
}

const std::filesystem::path& system_folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("tab_file_fuzz." + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

// The amount is field 24 of the first record of the ticket, as the records read one
// by one say, for the first record's ticket and for one no record names.
void check_payment_amount(std::string_view text) {
  std::ofstream(system_folder() / kOrdersFile, std::ios::binary | std::ios::trunc) << text;
  std::string first_ticket;
  if (const auto first = LookupRecordReader(text).next(); first && *first)
    first_ticket = tab_record_fields_unquoted(**first).front();
  for (const std::string& ticket : {first_ticket, std::string("\x01none")}) {
    const auto amount = get_payment_amount(ticket, system_folder().string());
    if (!ve::text::is_utf8(text)) {
      VE_FUZZ_CHECK(!amount);
      continue;
    }
    LookupRecordReader reader(text);
    std::expected<std::string, std::string> expected = std::string("0.0");
    for (;;) {
      const auto record = reader.next();
      if (!record) expected = std::unexpected(record.error());
      if (!record || !*record) break;
      const auto fields = tab_record_fields_unquoted(**record);
      if (fields.front() != ticket) continue;
      expected = fields.size() > 24 ? fields[24] : std::string();
      break;
    }
    VE_FUZZ_CHECK(amount == expected);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_tab_file(text);
  check_lookup_file(text);
  check_payment_amount(text);
  return 0;
}
