// What the six legacy order commands answer when something around the store fails,
// as the page receives it, and that a failing import leaves its table as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "src/legacy_import/commands.hpp"
#include "src/lib/commands/dispatcher.hpp"
#include "tests/legacy_import/legacy_home.hpp"
#include "tests/lib/commands/reply_log.hpp"
#include "tests/support/log_capture.hpp"

namespace ve {
namespace {

using testing::LegacyHome;
using testing::Store;

// Puts one fault at a time around the six preview and import commands and compares the answer the
// page would get with the exact text or members expected. A single table of commands drives the
// parameterized tests, where a null table name tells a preview from an import. Each test builds
// its own temporary profile, spoils the roaming folder, the store, the database or an insert,
// calls run and then looks at what was left on disk or in the table. The remaining tests send the
// same commands through the dispatcher and check which line faults reach the log.
struct Command {
  const char* name;
  Store store;
  std::function<std::string(const legacy_import::ImportContext&)> run;
  const char* table;  // written by an import; null for a preview
};

// Turns a typed command into one that returns the envelope text. Previews and imports have
// different report types, and this gives them the one signature that the run member can hold.
template <class F>
std::function<std::string(const legacy_import::ImportContext&)> answered(F work) {
  return [work](const legacy_import::ImportContext& c) { return testing::envelope(work(c)); };
}

// Each name serves as the test's name suffix, as the name given to the dispatcher and as the tag
// of its reply, so it must be unique and made of letters, digits and underscores. The previews
// stand before the imports because the dispatcher test sends the commands in this order.
const Command kCommands[] = {
    {"preview_legacy_prime_rx_orders_import", Store::PrimeRx, answered(legacy_import::preview_prime_rx_orders),
     nullptr},
    {"preview_legacy_computer_rx_orders_import", Store::ComputerRx, answered(legacy_import::preview_computer_rx_orders),
     nullptr},
    {"preview_legacy_pioneer_orders_import", Store::Pioneer, answered(legacy_import::preview_pioneer_orders), nullptr},
    {"migrate_legacy_prime_rx_orders", Store::PrimeRx, answered(legacy_import::migrate_prime_rx_orders), "prime"},
    {"migrate_legacy_computer_rx_orders", Store::ComputerRx, answered(legacy_import::migrate_computer_rx_orders),
     "computer"},
    {"migrate_legacy_pioneer_orders", Store::Pioneer, answered(legacy_import::migrate_pioneer_orders), "shipments"},
};

// The message is pasted in without escaping, so it must hold no quote or backslash. Database
// faults are expected under the same "fileSystem" type as file faults.
std::string error(const std::string& message) {
  return R"({"status":"error","error":{"type":"fileSystem","message":")" + message + "\"}}";
}

// One good line for every store: a PrimeRx, ComputerRx and PioneerRx order at once.
const std::string kOrderLine =
    R"({"_id":"d1","OrderId":"K1","TicketNumber":"K1","trackingNumber":"T1","salesTransactionId":"X1","shipmentId":"K1"})";

class LegacyCommandFailures : public ::testing::TestWithParam<Command> {};

TEST_P(LegacyCommandFailures, RoamingFolderUnknown) {
  LegacyHome home;
  home.create_database();
  // Database and store are both in order here, which leaves the folder lookup as the only thing
  // that can fail.
  home.write_lines(GetParam().store, {kOrderLine});
  auto context = home.context();
  context.roaming_folder = [] { return std::optional<std::filesystem::path>(); };
  EXPECT_EQ(GetParam().run(context), error("Cannot access AppData directory"));
}

TEST_P(LegacyCommandFailures, StoreMissing) {
  LegacyHome home;  // no database either: a missing store does not open it
  const auto answer = GetParam().run(home.context());
  // The ComputerRx preview is the one command that answers a missing store with an error; its own
  // import and the commands of the other two systems report success with foundFile false.
  if (GetParam().store == Store::ComputerRx && !GetParam().table) {
    EXPECT_EQ(answer, error("Failed to get legacy computer records"));
  } else {
    nlohmann::ordered_json expected = nlohmann::ordered_json::parse(answer);
    EXPECT_EQ(expected["status"], "success");
    EXPECT_EQ(expected["data"]["foundFile"], false);
    // The path that was looked at is reported even when nothing is there.
    EXPECT_EQ(expected["data"]["filePath"], home.store(GetParam().store).string());
  }
  EXPECT_FALSE(std::filesystem::exists(home.database_file()));
}

TEST_P(LegacyCommandFailures, DatabaseMissingIsNotCreated) {
  LegacyHome home;
  // With a good line in the store the command gets as far as the database. The app folder exists
  // already, so opening in a mode that creates the file would succeed and leave one behind, which
  // the last check would notice.
  home.write_lines(GetParam().store, {kOrderLine});
  EXPECT_EQ(GetParam().run(home.context()), error("unable to open database file"));
  EXPECT_FALSE(std::filesystem::exists(home.database_file()));
}

TEST_P(LegacyCommandFailures, FolderAtTheStorePath) {
  LegacyHome home;
  home.create_database();
  // Something does exist at the path, so this must not be answered like a missing store. The
  // expected text is the system's error 21 for reading a directory.
  std::filesystem::create_directories(home.store(GetParam().store));
  EXPECT_EQ(GetParam().run(home.context()), error("Is a directory (os error 21)"));
}

// An import that fails at its third row keeps none of the two before it.
TEST_P(LegacyCommandFailures, FailingInsertRollsBack) {
  if (!GetParam().table) GTEST_SKIP() << "previews write nothing";
  LegacyHome home;
  home.create_database();
  const std::string table = GetParam().table;
  // The condition counts the rows present before each insert: at 0 and 1 the first two pass, at 2
  // the third is refused. ABORT undoes only the statement that failed, so the two earlier rows
  // disappear only if the import rolls back its whole transaction.
  home.execute("CREATE TRIGGER refuse BEFORE INSERT ON " + table + " WHEN (SELECT count(*) FROM " + table +
               ") >= 2 BEGIN SELECT RAISE(ABORT, 'refused'); END");
  std::vector<std::string> lines;
  // Keys K1 to K4 and ids dK1 to dK4 all differ, so no line is dropped as a duplicate or an older
  // state and the third insert really happens. One key fills OrderId, TicketNumber and shipmentId,
  // which makes the lines fit whichever store is under test.
  for (int i = 1; i <= 4; ++i) {
    const std::string k = "K" + std::to_string(i);
    lines.push_back(R"({"_id":"d)" + k + R"(","OrderId":")" + k + R"(","TicketNumber":")" + k +
                    R"(","trackingNumber":"T","salesTransactionId":"X","shipmentId":")" + k + "\"}");
  }
  home.write_lines(GetParam().store, lines);
  EXPECT_EQ(GetParam().run(home.context()), error("refused"));
  // The count runs on a new connection and therefore sees only what was committed.
  EXPECT_EQ(home.rows("SELECT count(*) FROM " + table), std::vector<std::string>{"0"});
}

INSTANTIATE_TEST_SUITE_P(Commands, LegacyCommandFailures, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// The page reaches each command by its name and gets the envelope back.
TEST(LegacyCommandCalls, EveryCommandAnswersThroughTheDispatcher) {
  LegacyHome home;
  home.create_database();
  home.write_lines(Store::PrimeRx, {kOrderLine});
  home.write_lines(Store::ComputerRx, {kOrderLine});
  home.write_lines(Store::Pioneer, {kOrderLine});
  testing::ReplyLog replies;
  for (const auto& c : kCommands) {
    ASSERT_TRUE(lib::commands::dispatch_command({c.name, nlohmann::json::object(), replies.reply(c.name), home.app()}))
        << c.name;
  }
  ASSERT_TRUE(replies.wait_for(std::size(kCommands)));
  // Keyed by tag, so the checks do not depend on the order in which the replies came in.
  std::map<std::string, std::string> answers;
  for (const auto& a : replies.answers()) answers[a.tag] = a.json;
  // These counts belong to a prime table that is still empty. Once the PrimeRx import from the
  // same loop had committed, they would read alreadyImported 1 and wouldInsert 0, so the preview
  // has to run first.
  EXPECT_EQ(
      answers["preview_legacy_prime_rx_orders_import"],
      R"({"status":"success","data":{"foundFile":true,"filePath":")" + home.store(Store::PrimeRx).string() +
          R"(","totalLines":1,"validRows":1,"skippedMissingFields":0,"parseErrors":0,"alreadyImported":0,"wouldInsert":1}})");
  for (const auto& c : kCommands)
    EXPECT_THAT(answers[c.name], ::testing::StartsWith(R"({"status":"success")")) << c.name;
}

// Line faults reach the log only with verbose logging on; the summary always does.
TEST(LegacyCommandLog, FaultLinesOnlyWhenVerbose) {
  for (const bool verbose : {false, true}) {
    LegacyHome home;
    home.create_database();
    home.set_verbose(verbose);
    // The first line is a complete object followed by stray text, a parse fault; the second is a
    // lone 0xFF byte, which never occurs in UTF-8, a read fault.
    home.write_store(Store::PrimeRx, "{\"OrderId\":\"A\"} x\n\xff\n");
    testing::LogCapture capture;
    ASSERT_TRUE(legacy_import::migrate_prime_rx_orders(home.context()));
    const auto log = capture.text();
    const auto parse_line =
        "[vazazovid_urirudav_uri::settings::commands][ERROR] Failed to parse legacy PrimeRX line as JSON: "
        "trailing characters at line 1 column ";
    const auto read_line =
        "[vazazovid_urirudav_uri::settings::commands][ERROR] Failed to read legacy PrimeRX line: "
        "stream did not contain valid UTF-8";
    // Comparing with the flag checks both directions: the line must be there when verbose is on
    // and must be absent when it is off.
    EXPECT_EQ(log.find(parse_line) != std::string::npos, verbose) << log;
    EXPECT_EQ(log.find(read_line) != std::string::npos, verbose) << log;
    // An unreadable line is left out of totalLines but counted in parseErrors, which is why a
    // store of two lines gives 1 and 2.
    EXPECT_THAT(log, ::testing::HasSubstr("migrate_legacy_prime_rx_orders: foundFile=true totalLines=1 parsedRows=0 "
                                          "insertedRows=0 skippedMissingFields=0 skippedDuplicates=0 parseErrors=2"));
  }
}

TEST(LegacyCommandLog, ComputerRxPreviewLogsItsFirstPassWithoutTheErrorText) {
  LegacyHome home;
  home.create_database();
  home.set_verbose(true);
  home.write_store(Store::ComputerRx, "\xff\n");
  testing::LogCapture capture;
  ASSERT_TRUE(legacy_import::preview_computer_rx_orders(home.context()));
  const auto log = capture.text();
  // The line feed directly after "(pass 1)" is what proves that no error text follows. The same
  // bad line is met again by the second pass, which does append the text.
  EXPECT_THAT(log, ::testing::HasSubstr("[ERROR] Failed to read legacy computer rx line (pass 1)\n"));
  EXPECT_THAT(log, ::testing::HasSubstr(
                       "[ERROR] Failed to read legacy ComputerRX line (pass 2): stream did not contain valid UTF-8\n"));
}

}  // namespace
}  // namespace ve
