// Import runs on a real database file made by the migrations.
#include "src/prime_rx/import_run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/prime_rx/import_csv.hpp"
#include "tests/db/local_database_support.hpp"
#include "tests/prime_rx/log_lines.hpp"
#include "tests/support/files.hpp"
#include "tests/support/log_capture.hpp"

namespace ve::prime_rx {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const LocationData kPharmacy{"Acme", "1 Main St", "", "Springfield", "IL", "62701", "Pat", "555-0100"};
const DefaultData kDefaults{"PL-3", "Same Day"};
const std::string kHeader(import_header_line);

DeliveryRecord order(std::string id) { return {id, "Ann", "Lee", "9 Elm", "", "Chicago", "IL", "60601", "555", "RX1", "1", "n"}; }

std::string file_of(std::initializer_list<DeliveryRecord> rows) {
  std::vector<const DeliveryRecord*> pointers;
  for (const auto& r : rows) pointers.push_back(&r);
  return import_file_text(pointers, false);
}

std::string line(std::string_view level, const std::string& message) {
  return "[vazazovid_urirudav_uri::prime_rx::command][" + std::string(level) + "] " + message + "\n";
}

class ImportRun : public ::testing::Test {
 protected:
  std::string path() const { return (dir_.path() / "import.csv").string(); }
  void write(const std::string& text) const { testing::write_text(path(), text); }
  std::string read() const { return testing::read_text(path()); }
  std::vector<DeliveryRecord> run(bool verbose = true) {
    return run_prime_import(path(), kPharmacy, kDefaults, connection_, false, verbose);
  }
  std::vector<std::string> stored_ids() {
    std::vector<std::string> ids;
    auto q = connection_.prepare("SELECT order_id FROM prime ORDER BY id");
    while (*q->step()) ids.push_back(std::get<std::string>(q->column(0)));
    return ids;
  }
  void execute(const std::string& sql) { ASSERT_TRUE(connection_.execute(sql)); }

  testing::TempFolder dir_;
  testing::MigratedDatabase database_;
  db::sqlite::Connection connection_ = database_.open();
};

TEST_F(ImportRun, NewRowsAreInsertedAndKnownOnesStayInTheFile) {
  execute("INSERT INTO prime (order_id, status) VALUES ('2', 1)");
  write(file_of({order("1"), order("2"), order("3")}));
  testing::LogCapture log;
  EXPECT_EQ(run(), (std::vector<DeliveryRecord>{order("1"), order("3")}));
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"2", "1", "3"}));
  EXPECT_EQ(read(), file_of({order("2")}));
  EXPECT_EQ(testing::unstamped(log.text()), line("INFO", "Checking for import.csv at: " + path()) +
                            line("INFO", "Parsed 3 record(s) from " + path()) +
                            line("INFO", "Inserted order 1 with rowid 2") +
                            line("INFO", "Order 2 already exists in DB — skipping") +
                            line("INFO", "Inserted order 3 with rowid 3") +
                            line("INFO", "1 unprocessed row(s) written back to import.csv"));
}

TEST_F(ImportRun, TheStoredOrderHasEveryColumnOfTheRecord) {
  write(file_of({order("1")}));
  ASSERT_EQ(run().size(), 1u);
  auto q = connection_.prepare(
      "SELECT description, reference_number, price_set_id, price_set_text, refrigerated, declared_value, "
      "collection_location_company_name, collection_location_country, delivery_location_contact_name, "
      "delivery_location_postal_code, collection_signature_required, tracking_number, status, delivery_date, notes, "
      "comments, created_date FROM prime");
  ASSERT_TRUE(*q->step());
  const std::vector<db::sqlite::Value> expected = {
      std::string("The Order Contains: \nRX1\n"), std::string("1"), std::string("PL-3"), std::string("Same Day"),
      std::int64_t{0}, std::string(""), std::string("Acme"), std::string("USA"), std::string("Ann Lee"),
      std::string("60601"), std::int64_t{0}, std::string(""), std::int64_t{0}, std::string(""), std::string("n"),
      std::string("n")};
  for (int i = 0; i < static_cast<int>(expected.size()); ++i) EXPECT_EQ(q->column(i), expected[i]) << q->column_name(i);
  EXPECT_EQ(std::get<std::string>(q->column(16)).size(), 19u);
}

TEST_F(ImportRun, DuplicateIdsInTheFileGiveOneOrder) {
  write(file_of({order("5"), order("5"), order(" 5")}));
  EXPECT_EQ(run(), (std::vector<DeliveryRecord>{order("5"), order(" 5")}));
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"5", " 5"}));
  EXPECT_EQ(read(), kHeader);
}

TEST_F(ImportRun, NothingInsertedLeavesTheFileAlone) {
  execute("INSERT INTO prime (order_id) VALUES ('1')");
  const std::pair<std::string, std::string> cases[] = {
      {"every row known", file_of({order("1")})},
      {"header only", kHeader + "\n"},
      {"a bad row", file_of({order("9")}) + "9,x\n"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    write(text);
    testing::LogCapture log;
    EXPECT_TRUE(run().empty());
    EXPECT_EQ(read(), text);
    EXPECT_FALSE(fs::exists(dir_.path() / "archive"));
    EXPECT_THAT(log.text(), Not(HasSubstr("Inserted")));
  }
  EXPECT_EQ(stored_ids(), std::vector<std::string>{"1"});
}

TEST_F(ImportRun, FailuresAreLoggedAndTheRunGoesOn) {
  {
    testing::LogCapture log;
    EXPECT_TRUE(run().empty());
    EXPECT_FALSE(fs::exists(path()));
    EXPECT_THAT(log.text(), HasSubstr(line("INFO", "import.csv not found at " + path() + ", watching for new file...")));
  }
  {
    write(file_of({order("1")}) + "1,2\n");
    testing::LogCapture log;
    EXPECT_TRUE(run().empty());
    EXPECT_THAT(log.text(), HasSubstr(line("ERROR", "Error parsing import.csv at " + path() +
                                                        ": CSV error: record 2 (line: 3, byte: 132): found record with 2 "
                                                        "fields, but the previous record has 12 fields")));
  }
  {
    // A row the database refuses stays in the file for the next run.
    execute("CREATE TRIGGER refuse BEFORE INSERT ON prime WHEN NEW.order_id = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    write(file_of({order("bad"), order("good")}));
    testing::LogCapture log;
    EXPECT_EQ(run(), std::vector<DeliveryRecord>{order("good")});
    EXPECT_EQ(read(), file_of({order("bad")}));
    EXPECT_THAT(log.text(), HasSubstr(line("ERROR", "Failed to insert order bad: refused")));
  }
  {
    // The rewrite fails: the order is in, the next run skips it.
    write(file_of({order("late")}));
    fs::remove_all(dir_.path() / "archive");
    testing::write_text(dir_.path() / "archive", "not a folder");
    testing::LogCapture log;
    EXPECT_EQ(run(), std::vector<DeliveryRecord>{order("late")});
    EXPECT_EQ(read(), file_of({order("late")}));
    EXPECT_THAT(log.text(), HasSubstr(line("ERROR", "Failed to clear import file: Not a directory (os error 20)")));
  }
}

TEST_F(ImportRun, WithoutVerboseNothingIsLogged) {
  write(file_of({order("1"), order("1")}));
  testing::LogCapture log;
  EXPECT_EQ(run(false), std::vector<DeliveryRecord>{order("1")});
  EXPECT_EQ(log.text(), "");
}

}  // namespace
}  // namespace ve::prime_rx
