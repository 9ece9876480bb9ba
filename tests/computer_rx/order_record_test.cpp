// The order record built from a `.TAB` file's rows.
#include "src/computer_rx/order_record.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "src/computer_rx/order_record_debug.hpp"
#include "tests/computer_rx/tab_rows_fixture.hpp"

namespace ve::computer_rx {
namespace {

using testing::tab_row;
using testing::TabItem;

// Rows of a .TAB file are turned into one database record, and the tests compare the texts,
// addresses and errors that come out. Row zero supplies the order and address data and decides the
// form of the description, while later rows add their prescription numbers and, in the long form,
// their details. This helper unwraps the result for tests that expect success and throws the
// displayed error otherwise, so an unexpected refusal fails the test with its reason. The refusal
// test calls the conversion directly because it needs the error itself. The date format and the
// debug text are tested apart from the conversion.
db::ComputerRecord convert(const TabRows& rows) {
  auto record = convert_to_multiple_obj(rows, testing::ship_from(), testing::price_level(), false);
  if (!record) throw std::runtime_error(settings::display_settings_error(record.error()));
  return *record;
}

TEST(ComputerOrderRecord, RowZeroFillsTheOrderAndTheAddresses) {
  auto r = convert({tab_row({.ticket = "T7", .rx = "111", .c3 = "", .c4 = ""})});
  db::ComputerRecord expected;
  expected.ticket_number = "T7";
  expected.description = "The Order Contains: \n111\n";
  expected.rx_list = "111";
  expected.reference_number = "111";
  expected.price_set_text = "Same Day";
  expected.price_set_id = "PL-3";
  expected.declared_value = "12.50";
  expected.collection_location = {"Pat Doe", "Acme Pharmacy", "1 Main St", "", "Springfield", "IL", "62701", "USA", "",
                                  "",        "555-0100",      "",          ""};
  expected.delivery_location = {"Ann Lee", "", "9 Elm Rd", "Apt 2", "Salem", "OR", "97301", "USA", "", "", "", "", ""};
  // The creation date comes from the clock, so it is copied from the result to let the whole
  // records be compared. Its shape is checked separately below.
  expected.created_date = r.created_date;
  EXPECT_EQ(r, expected);
  EXPECT_TRUE(std::regex_match(r.created_date, std::regex(R"(\d{1,2}/\d{1,2}/\d{4}  \d{1,2}:\d\d [AP]M)")))
      << r.created_date;
}

TEST(ComputerOrderRecord, RowZeroDecidesTheFormForEveryRow) {
  struct Case {
    const char* name;
    TabRows rows;
    std::string description, rx_list, contact, company;
  };
  auto row = [](TabItem item) { return tab_row(item); };
  // Text in column 3 or 4 of row zero selects the long form, as the row with column 4 alone shows.
  // It writes "111 for Amoxil,take daily." with column 4 before column 3, and puts the customer's
  // name in the company field. The short form writes just the number and uses the contact field. A
  // long description line needs five columns but the number list needs three, so {"", "", "222",
  // "z"} adds 222 to the list and no line to the description.
  const Case cases[] = {
      {"long form by column 3 and 4",
       {row({.rx = "111", .c3 = "take daily", .c4 = "Amoxil"}), {"", "", "222", "with food", "Zyrtec"}},
       "The Order Contains: \n111 for Amoxil,take daily.\n\n222 for Zyrtec,with food.\n\n",
       "111, 222",
       "",
       "Ann Lee"},
      {"long form by column 4 alone",
       {row({.rx = "111", .c4 = "Amoxil"})},
       "The Order Contains: \n111 for Amoxil,.\n\n",
       "111",
       "",
       "Ann Lee"},
      {"long form: a row of 4 counts in the list only, one of 2 in neither",
       {row({.rx = "111", .c3 = "x", .c4 = "y"}), {"", "", "222", "z"}, {"", "9"}},
       "The Order Contains: \n111 for y,x.\n\n",
       "111, 222",
       "",
       "Ann Lee"},
      {"short form although row 1 is long",
       {row({.rx = "111"}), {"", "", "222", "with food", "Zyrtec"}, {"", "", "333"}},
       "The Order Contains: \n111\n222\n333\n",
       "111, 222, 333",
       "Ann Lee",
       ""},
      {"an empty number keeps its place in the list",
       {row({.rx = "111"}), {"", "", ""}, {"", "", "333"}},
       "The Order Contains: \n111\n\n333\n",
       "111, , 333",
       "Ann Lee",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = convert(c.rows);
    EXPECT_EQ(r.description, c.description);
    EXPECT_EQ(r.rx_list, c.rx_list);
    // The list can also be built straight from the rows, and both ways have to agree, including
    // the gap that an empty number leaves.
    EXPECT_EQ(join_rx_numbers(c.rows), c.rx_list);
    EXPECT_EQ(r.delivery_location.contact_name, c.contact);
    EXPECT_EQ(r.delivery_location.company_name, c.company);
    // The reference is row zero's number alone, even where the list holds several.
    EXPECT_EQ(r.reference_number, "111");
  }
}

TEST(ComputerOrderRecord, FilesWithoutAUsableRowZeroAreRefused) {
  TabRow fifteen = tab_row({});
  // Dropping one column from a complete row of 16 tests the limit exactly.
  fifteen.pop_back();
  struct Case {
    TabRows rows;
    std::string error;
  };
  // A good second row does not make up for a short row zero. A file with no rows has its own
  // message, since there is no column count to report.
  const Case cases[] = {
      {{}, "Parsing error: Error converting to multiple object"},
      {{fifteen}, "Parsing error: Malformed .TAB row: 15 columns, expected at least 16"},
      {{{"only", "two"}, tab_row({})}, "Parsing error: Malformed .TAB row: 2 columns, expected at least 16"},
  };
  for (const auto& c : cases) {
    auto r = convert_to_multiple_obj(c.rows, testing::ship_from(), testing::price_level(), true);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, settings::SettingsError::Kind::Parsing);
    EXPECT_EQ(settings::display_settings_error(r.error()), c.error);
  }
  // The limit of 16 holds for row zero; a later row of two columns is accepted.
  EXPECT_TRUE(convert_to_multiple_obj({tab_row({}), {"", "2"}}, testing::ship_from(), testing::price_level(), false));
}

TEST(ComputerOrderRecord, CreatedDateHasNoLeadingZerosAndTwoBlanks) {
  struct Case {
    int year, month, day, hour, minute;
    const char* text;
  };
  // Midnight and noon are the edges of the 12-hour clock: hour 0 becomes 12 AM and hour 12 stays
  // 12 PM. Minutes keep two digits, so 5 is written as 05, while months, days and hours are not
  // padded.
  const Case cases[] = {
      {2025, 3, 7, 9, 5, "3/7/2025  9:05 AM"},
      {2025, 12, 1, 12, 30, "12/1/2025  12:30 PM"},
      {2024, 1, 31, 0, 0, "1/31/2024  12:00 AM"},
      {2024, 10, 10, 23, 59, "10/10/2024  11:59 PM"},
  };
  for (const auto& c : cases) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, hence the two subtractions.
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    EXPECT_EQ(format_created_date(t), c.text);
  }
}

TEST(ComputerOrderRecord, DebugFormNamesEveryColumnInTableOrder) {
  db::ComputerRecord r;
  // The quote here and the line break below have to come out escaped, or the debug text would no
  // longer show where a value ends.
  r.ticket_number = "T\"1";
  r.description = "a\nb";
  r.refrigerated = true;
  r.status = -1;
  const std::string text = debug_computer_record(r);
  EXPECT_THAT(text, ::testing::StartsWith(
                        R"(ComputerRecord { ticket_number: "T\"1", description: "a\nb", rx_list: "", comments: "", )"
                        R"(reference_number: "", price_set_text: "", price_set_id: "", refrigerated: true, )"
                        R"(declared_value: "", collection_location_contact_name: "", )"));
  EXPECT_THAT(text, ::testing::EndsWith(
                        R"(delivery_location_latitude_longitude: "", collection_signature_required: false, )"
                        R"(delivery_signature_required: false, suppress_user_notification: "", tracking_number: "", )"
                        R"(status: -1, created_date: "", delivery_date: "" })"));
  // There is one colon per column, so 42 is the number of columns. This works because none of the
  // values set above contains a colon; a new column changes the count.
  EXPECT_EQ(std::count(text.begin(), text.end(), ':'), 42);
}

}  // namespace
}  // namespace ve::computer_rx
