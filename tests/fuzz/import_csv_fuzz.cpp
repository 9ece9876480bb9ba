// libFuzzer target for import.csv. Rows that read are written back in this
// program's form and must read back the same; the CSV records themselves must
// survive the writer too, and a reader that keeps some rows keeps exactly those.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/prime_rx/csv_reader.hpp"
#include "src/prime_rx/csv_writer.hpp"
#include "src/prime_rx/import_csv.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace {

using namespace ve::prime_rx;

// A record of one empty field is written as an empty line, which the reader skips.
bool writable(const CsvRecord& record) { return record.fields.size() > 1 || !record.fields.front().empty(); }

// The records go after a header line, as in the files the program writes: a
// first field that begins with a byte-order mark would otherwise lose it.
constexpr std::string_view kHeader = "header\n";

void check_records(std::string_view text) {
  CsvReader reader(text);
  CsvRecord record;
  std::string written(kHeader);
  std::vector<std::vector<std::string>> records;
  while (reader.next(record)) {
    VE_FUZZ_CHECK(!record.fields.empty());
    if (!writable(record)) continue;
    const std::vector<std::string_view> fields(record.fields.begin(), record.fields.end());
    append_csv_record(written, fields);
    records.push_back(record.fields);
  }
  CsvReader again(written);
  again.next(record);
  std::size_t at = 0;
  while (again.next(record)) {
    VE_FUZZ_CHECK(at < records.size() && record.fields == records[at]);
    ++at;
  }
  VE_FUZZ_CHECK(at == records.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  VE_FUZZ_CHECK(unfinished_record_start(text) <= size);
  check_records(text);

  const auto rows = parse_import_csv(text);
  if (!rows) return 0;
  std::vector<const DeliveryRecord*> pointers;
  for (const auto& row : *rows) pointers.push_back(&row);
  const auto again = parse_import_csv(import_file_text(pointers, false));
  VE_FUZZ_CHECK(again && *again == *rows);

  // Every other row by its OrderID: the same rows as the full read, in order.
  std::size_t seen = 0;
  std::vector<DeliveryRecord> expected;
  for (const auto& row : *rows) {
    if (seen++ % 2 == 0) expected.push_back(row);
  }
  seen = 0;
  const auto kept = parse_import_csv(text, [&seen](std::string_view) { return seen++ % 2 == 0; });
  VE_FUZZ_CHECK(kept && *kept == expected);
  return 0;
}
