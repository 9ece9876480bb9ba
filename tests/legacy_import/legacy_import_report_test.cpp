// The two reports as the page reads them: every member, in order, counters exact.
#include <gtest/gtest.h>

#include "src/legacy_import/legacy_import_report.hpp"

namespace ve {
namespace {

// Serialises one preview and one import report and compares the complete text, so a renamed, moved
// or added member fails just as a wrong number does.
TEST(LegacyImportReports, MembersInOrderAndCountersExact) {
  // 2^53 + 1 = 9007199254740993 is the first whole number a double cannot hold; a counter that
  // went through one would end in 992.
  const std::uint64_t big = (std::uint64_t{1} << 53) + 1;
  nlohmann::ordered_json preview = legacy_import::LegacyImportPreview{.file_path = "/a/prime.db", .would_insert = big};
  EXPECT_EQ(preview.dump(),
            R"({"foundFile":false,"filePath":"/a/prime.db","totalLines":0,"validRows":0,"skippedMissingFields":0,)"
            R"("parseErrors":0,"alreadyImported":0,"wouldInsert":9007199254740993})");
  // Each counter has a value of its own, so two swapped members would show. UINT64_MAX would print
  // as -1 if it were ever treated as signed.
  nlohmann::ordered_json result = legacy_import::LegacyImportResult{.found_file = true,
                                                                    .total_lines = 1,
                                                                    .parsed_rows = 2,
                                                                    .inserted_rows = 3,
                                                                    .skipped_missing_fields = 4,
                                                                    .skipped_duplicates = 5,
                                                                    .parse_errors = UINT64_MAX};
  EXPECT_EQ(result.dump(), R"({"foundFile":true,"filePath":"","totalLines":1,"parsedRows":2,"insertedRows":3,)"
                           R"("skippedMissingFields":4,"skippedDuplicates":5,"parseErrors":18446744073709551615})");
}

}  // namespace
}  // namespace ve
