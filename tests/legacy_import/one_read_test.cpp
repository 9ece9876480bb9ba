// The preview reads each store line once: the record reader also gathers what the
// store's index needs. Checked against the slow path it replaces, line by line
// (scan_document and the plain record reader) and store by store (the index built
// by scan_document, then each line's record read again), on awkward lines.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "src/legacy/computer_rx_order_record.hpp"
#include "src/legacy/prime_rx_order_record.hpp"
#include "src/legacy_import/document_facts.hpp"
#include "src/legacy_import/order_rows.hpp"
#include "src/legacy_import/store_index.hpp"
#include "tests/legacy_import/legacy_home.hpp"
#include "tests/support/log_capture.hpp"

namespace ve {
namespace {

using legacy_import::DocumentFacts;
using testing::LegacyHome;
using testing::Store;

// A PrimeRx record in its array form, "_id" last.
std::string array_record(const std::string& order_id, const std::string& id) {
  // Builds 45 elements: the order id at position 0, fillers at 1 to 43 and the document id at 44.
  // The fillers differ in type because an array has no member names, so each value must suit the
  // member its position stands for.
  std::string line = "[\"" + order_id + "\"";
  for (int i = 1; i < 44; ++i) {
    if (i == 6 || i == 34 || i == 35 || i == 41)
      line += ",false";  // the flags
    else if (i == 38)
      line += ",3";  // Status
    else
      line += ",\"\"";
  }
  return line + ",\"" + id + "\"]";
}

// These lines are read one by one and also serve together as one store, so repeated ids matter.
// The second line's id decodes to d1, and the third line spells the deletion mark with escapes, so
// both take effect only if names and values are compared after decoding. The Status values
// 2147483647, 2147483648 and -2147483649 lie at and just beyond the limits of a signed 32-bit
// number.
const std::vector<std::string> kAwkwardLines = {
    R"({"OrderId":"A1","_id":"d1"})",
    R"({"OrderId":"A2","_id":"d\u0031"})",
    R"({"\u0024\u0024deleted":true,"_id":"d1"})",
    R"({"$$deleted":true,"$$deleted":false,"_id":"d2"})",
    R"({"$$deleted":false,"$$deleted":true,"_id":"d2"})",
    R"({"$$deleted":tru,"_id":"d2"})",
    R"({"$$deleted":null,"_id":"d3"})",
    R"({"$$deleted":{"a":[1,true]},"_id":"d3"})",
    R"({"$$deleted":true})",
    R"({"$$deleted":true,"_id":""})",
    R"({"OrderId":"N1","x":{"_id":"d4","$$deleted":true},"_id":"d5"})",
    R"({"OrderId":"N2","x":[{"_id":"d6","$$deleted":true}]})",
    R"(["A3"])",
    R"([])",
    array_record("A4", "d7"),
    R"({"OrderId":"S1","status":"\ud800","_id":"d8"})",
    R"({"OrderId":"S2","status":"done","completedAt":{"$$date":1700000000000},"_id":"d9"})",
    R"({"OrderId":"S3","completedAt":"\ud800","_id":"d10"})",
    R"({"OrderId":"S4","_id":"d11","status":5})",
    R"({"OrderId":"M1","x":-0.0e-400,"y":1e400,"z":123456789012345678901234567890,"Status":2147483647,"_id":"d12"})",
    R"({"OrderId":"M2","Status":2147483648,"_id":"d13"})",
    R"({"OrderId":"M3","Status":-2147483649,"_id":"d14"})",
    R"({"OrderId":"M4","Status":1.0,"_id":"d15"})",
    R"({"OrderId":"M5","x":01,"_id":"d16"})",
    R"({"OrderId":"M6","x":1.,"_id":"d17"})",
    R"({"OrderId":"T1","_id":"d18")",
    R"({"OrderId":"T2","_id":"d19)",
    R"({"OrderId":"T3","_id":)",
    R"({"OrderId":"T4","x":[1,2,)",
    R"({"OrderId":"D1","OrderId":"D2","_id":"d20"})",
    R"({"OrderId":"D3","_id":"d21","_id":"d22"})",
    R"({"OrderId":"D4","_id":"d23","_id":5})",
    R"({"OrderId":"E1","_id":""})",
    R"({"OrderId":"E2"})",
    "{ \"OrderId\" : \"W1\" ,\t\"_id\"\r\n:\"d24\" }",
    R"({"OrderId":"X1","_id":"d25"} x)",
    R"({"OrderId":"X2","_id":"d26"},)",
    R"({"OrderId":"X3","_id":"d27",})",
    R"({"OrderId":"Q\"1\\\/\b\f\n\r\t\u00e9\ud83d\ude00","_id":"d\"28"})",
    R"({"OrderId":"L1","Notes":"\ud800","_id":"d29"})",
    R"({"OrderId":"L2","x":"\ud800","_id":"d30"})",
    R"({"OrderId":"L3","x":"\x","_id":"d31"})",
    R"({"OrderId":"L4","x":"\u12G4","_id":"d32"})",
    R"({"OrderId":"Z1","x":[[[[{"a":[{},[]]}]]]],"_id":"d33"})",
    R"({"OrderId":"Z2","Refrigerated":"true","_id":"d34"})",
    R"({"OrderId":null,"_id":"d35"})",
    R"({"OrderId":"Z3","_id":"d36","_id":null})",
    R"({"TicketNumber":"C1","Status":4294967296,"_id":"d37"})",
    R"({"TicketNumber":"C2","Comments":"x","comments":5,"_id":"d38"})",
    R"("text")",
    "5",
    "null",
    "{}",
    "{",
    "}",
};

// The index sees an absent "_id" and an empty one alike: neither names a document.
std::optional<DocumentFacts> as_indexed(std::optional<DocumentFacts> facts) {
  // Both sides of a comparison pass through here, so "" against no id is no difference. A line
  // without any facts stays nullopt and is still told apart from a document without an id.
  if (facts && facts->id && facts->id->empty()) facts->id.reset();
  return facts;
}

// Takes the slow reader as a callable and the key as a pointer to member, so one body serves both
// record types. It first requires agreement on whether the line is a record at all, then compares
// either the error text or the key, the id and the document facts. A failed ASSERT leaves only
// this function, and the caller's loop goes on with the next line.
void expect_one_read_agrees(const std::string& line, legacy_import::OrderKeyReader& keys, auto slow_record,
                            auto key_member) {
  const auto one_read = keys.read(line);
  const auto record = slow_record(line);
  ASSERT_EQ(one_read.has_value(), record.has_value()) << line;
  if (!record) {
    // The texts must match to the letter because they end up in the verbose fault lines.
    EXPECT_EQ(one_read.error(), record.error().text()) << line;
    // What a refused line still tells the index is not compared here; the store tests below cover
    // it through their counts.
    return;
  }
  EXPECT_EQ(one_read->key, (*record).*key_member) << line;
  EXPECT_EQ(one_read->document_id, record->document_id) << line;
  const auto scanned = as_indexed(legacy_import::scan_document(line));
  const auto gathered = as_indexed(one_read->document);
  // The document scan can refuse a line that reads as a record, and then the one read must hold no
  // facts either.
  ASSERT_EQ(gathered.has_value(), scanned.has_value()) << line;
  if (!scanned) return;
  EXPECT_EQ(gathered->id, scanned->id) << line;
  EXPECT_EQ(gathered->deleted, scanned->deleted) << line;
}

TEST(OneReadOfARecordLine, GivesWhatTheDocumentScanAndTheRecordReaderGive) {
  // One reader for all lines: what a line leaves out must not come from the one before.
  const auto prime = legacy_import::prime_rx_key_reader();
  const auto computer = legacy_import::computer_rx_key_reader();
  for (const auto& line : kAwkwardLines) {
    // Every line goes through both readers, so a line meant for one system is also tried as a
    // record of the other, where its key member is missing.
    expect_one_read_agrees(line, *prime, legacy::json_parse_legacy_prime_rx_order,
                           &legacy::LegacyPrimeRXOrderRecord::order_id);
    expect_one_read_agrees(line, *computer, legacy::json_parse_legacy_computer_rx_order,
                           &legacy::LegacyComputerRXOrderRecord::ticket_number);
  }
}

// The preview's counts and its verbose fault lines, by the two passes the one read
// replaces: the index from scan_document, then each line read as a record.
struct SlowPreview {
  std::array<std::uint64_t, 4> counts{};  // totalLines, parseErrors, alreadyImported, wouldInsert
  // In the order of the log: all faults of pass 1 come before those of pass 2.
  std::vector<std::string> faults;
};

// Rebuilds the expected result from the separate parts, with the given set in place of the
// database's order ids. The second pass tests each line in a fixed order: unreadable, superseded,
// no record, removed or without a key, key already taken. That order decides which lines count as
// faults, so moving a step changes the expected numbers. The store must have been written before
// the call, since the opened files are used directly.
SlowPreview slow_prime_rx_preview(const std::filesystem::path& store, const std::set<std::string>& existing) {
  SlowPreview p;
  auto first = legacy_import::StoreFile::open(store);
  // This pass only notes the fault. The parse error itself is counted in the second pass, so an
  // unreadable line is logged twice but counted once.
  const auto index = legacy_import::index_store(*first, [&] {
    p.faults.push_back("Failed to read legacy prime rx line (pass 1): stream did not contain valid UTF-8");
  });
  auto second = legacy_import::StoreFile::open(store);
  // Order ids counted so far; a further document with the same key is passed over without touching
  // a count.
  std::set<std::string> taken;
  (void)legacy_import::for_each_line(*second, [&](const legacy_import::StoreLine& line) {
    if (!line.readable) {
      ++p.counts[1];
      p.faults.push_back("Failed to read legacy PrimeRX line (pass 2): stream did not contain valid UTF-8");
      return true;
    }
    // Stands before the parse, so a fault in a line that a later one replaces is neither counted
    // nor logged. The first R1 line, with Status "x", is followed by a good line for the same
    // document and leaves no trace.
    if (index->superseded(line.number)) return true;
    const auto record = legacy::json_parse_legacy_prime_rx_order(line.text);
    if (!record) {
      // A line that is no record can still name its document, and if that document is deleted the
      // fault is dropped. The R7 line is such a case: its Status is "x", but the line before it
      // deletes r7.
      const auto facts = legacy_import::scan_document(line.text);
      if (facts && index->removes(line.number, facts->id ? &*facts->id : nullptr)) return true;
      ++p.counts[1];
      p.faults.push_back("Failed to parse legacy PrimeRX line as JSON: " + record.error().text());
      return true;
    }
    // Deletion lines end here too, since they carry no order id.
    if (index->removes(line.number, &record->document_id) || record->order_id.empty()) return true;
    if (!taken.insert(record->order_id).second) return true;
    ++p.counts[0];
    // Slot 2 is alreadyImported and slot 3 wouldInsert, so totalLines in slot 0 equals the sum of
    // the two.
    ++p.counts[existing.contains(record->order_id) ? 2 : 3];
    return true;
  });
  return p;
}

// Keeps the text after the first mark in each log line, which cuts off the target in front of it,
// and drops lines without the mark.
std::vector<std::string> error_lines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  const std::string mark = "[ERROR] ";
  for (std::string line; std::getline(in, line);)
    if (const auto at = line.find(mark); at != std::string::npos) lines.push_back(line.substr(at + mark.size()));
  return lines;
}

struct StoreCase {
  const char* name;
  std::vector<std::string> lines;
};

const StoreCase kStores[] = {
    {"the awkward lines", kAwkwardLines},
    {"and then every document deleted",
     [] {
       auto lines = kAwkwardLines;
       // Covers the plain ids d1 to d38. Lines without an id are not touched, nor is the one whose
       // id decodes to d"28 with the quote inside.
       for (int n = 1; n <= 38; ++n) lines.push_back(R"({"$$deleted":true,"_id":"d)" + std::to_string(n) + "\"}");
       return lines;
     }()},
    {"faults replaced by later lines and later lines replaced by faults",
     {R"({"OrderId":"R1","Status":"x","_id":"r1"})", R"({"OrderId":"R1","_id":"r1"})", R"({"OrderId":"R2","_id":"r2"})",
      R"({"OrderId":"R2","Status":"x","_id":"r2"})", R"({"OrderId":"R3","Status":"x","_id":"r3"})",
      R"({"$$deleted":true,"_id":"r3"})", R"({"OrderId":"R4","_id":"r4"} x)", R"({"$$deleted":true,"_id":"r4"})",
      R"({"OrderId":"R5","Status":"x","_id":"r5","_id":"r6"})", R"({"$$deleted":true,"_id":"r6"})",
      R"({"$$deleted":true,"_id":"r7"})", R"({"OrderId":"R7","Status":"x","_id":"r7"})"}},
    {"a line without a key still replaces the order before it",
     {R"({"OrderId":"B1","_id":"b1"})", R"({"_id":"b1"})", R"({"OrderId":"B2","_id":"b2"})",
      R"({"OrderId":"","_id":"b2"})"}},
    {"a line the document scan refuses replaces nothing",
     {R"({"OrderId":"S0","_id":"s1"})", R"({"OrderId":"S1","status":"\ud800","_id":"s1"})"}},
    {"unreadable lines among the others",
     {"{\"OrderId\":\"U\xff\",\"_id\":\"u1\"}", R"({"OrderId":"U2","_id":"u1"})", "\xc3\x28",
      R"({"OrderId":"U3","Status":"x","_id":"u3"})", "{\"OrderId\":\"U4\",\"_id\":\"u3\xed\xa0\x80\"}"}},
    {"bytes that are not UTF-8 anywhere in a line, and well-formed ones over the blocks",
     {"{\"OrderId\":\"V1\",\"_id\":\"v1\xc0\xaf\"}", "{\"OrderId\":\"V2\",\"Notes\":\"0123456789abcde\xed\xa0\x80\"}",
      "{\"OrderId\":\"V3\",\"x\":[{\"y\":\"\xf4\x90\x80\x80\"}],\"_id\":\"v3\"}", "{\"OrderId\":\"V4\",\"x\xff\":1}",
      "{\"OrderId\":\"V5\",\xff\"_id\":\"v5\"}", "{\"OrderId\":\"V6\",\"_id\":\"v6\"} \xe2\x82",
      "{\"$$deleted\":true,\"_id\":\"v1\xc0\xaf\"}", "{\"OrderId\":\"V7\",\"Status\":\"\x80\",\"_id\":\"v7\"}",
      "{\"$$deleted\":true,\"_id\":\"v7\"}",
      "{\"OrderId\":\"V8 0123456789abc\xe2\x82\xac\xf0\x9f\x98\x80\",\"_id\":\"v8\"}",
      "{\"OrderId\":\"V9\",\"Notes\":\"0123456789abcd\xc3\xa9\",\"x\":\"\xc3\xa9\xc3\",\"_id\":\"v9\"}"}},
    {"one key on several documents, some already imported",
     {R"({"OrderId":"K1","_id":"k1"})", R"({"OrderId":"K1","_id":"k2"})", R"({"OrderId":"K2","_id":"k3"})",
      R"({"OrderId":"K3","_id":"k4"})", R"({"$$deleted":true,"_id":"k4"})", R"({"OrderId":"K3","_id":"k5"})",
      array_record("K4", "k6"), array_record("K5", "k7"), R"({"$$deleted":true,"_id":"k7"})"}},
};

class OneReadPreview : public ::testing::TestWithParam<StoreCase> {};

TEST_P(OneReadPreview, CountsAndLogsWhatTheTwoPassesDid) {
  // W1 is found among the awkward lines and K2 and K4 in the last store. There K5 is deleted, the
  // second K1 is a repeat and K3 survives through its second document, so four keys count, two of
  // them already imported: {4, 0, 2, 2}.
  const std::set<std::string> existing = {"A1", "K2", "K4", "W1"};
  LegacyHome home;
  home.create_database();
  // Without verbose logging the fault lines would be missing from the log and the comparison with
  // the slow path's faults would fail.
  home.set_verbose(true);
  for (const auto& id : existing) home.execute("INSERT INTO prime (order_id) VALUES ('" + id + "')");
  home.write_lines(Store::PrimeRx, GetParam().lines);
  // Worked out before the capture starts, so nothing the slow path might log can get into the
  // captured text.
  const auto slow = slow_prime_rx_preview(home.store(Store::PrimeRx), existing);

  testing::LogCapture capture;
  const auto preview = legacy_import::preview_prime_rx_orders(home.context());
  ASSERT_TRUE(preview) << preview.error().message;
  EXPECT_EQ((std::array{preview->total_lines, preview->parse_errors, preview->already_imported, preview->would_insert}),
            slow.counts);
  // The slow path has no separate count for valid rows; the preview must report the same number
  // for both.
  EXPECT_EQ(preview->valid_rows, preview->total_lines);
  EXPECT_EQ(error_lines(capture.text()), slow.faults);
}

INSTANTIATE_TEST_SUITE_P(Stores, OneReadPreview, ::testing::ValuesIn(kStores), [](const auto& info) {
  std::string n = info.param.name;
  // Test names may hold only letters, digits and underscores, so "the awkward lines" becomes
  // the_awkward_lines. Two case names must still differ after this. The cast is needed because
  // isalnum is undefined for negative char values.
  for (auto& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

}  // namespace
}  // namespace ve
