// What the app keeps of import.csv's refusal over a series of import runs: the
// log says each reason once whatever the verbose setting, and the page hears
// every change and can ask for the standing reason.
#include "src/prime_rx/import_refusal.hpp"

#include <gtest/gtest.h>

#include "tests/prime_rx/log_lines.hpp"
#include "tests/support/fake_desktop.hpp"
#include "tests/support/log_capture.hpp"

namespace ve::prime_rx {
namespace {

// Feeds series of import outcomes to note_import_outcome and checks the log lines, the events sent
// to the page and the reason current_import_refusal gives at the end. The standing reason lives in
// the ImportRefusal that the app manages, and a new outcome is weighed against it: the same reason
// is silent, another one is logged and sent, and a run that takes the file clears it.
const std::string kPath = "/rx/import.csv";
const std::string kBadRow = "CSV error: record 3 (line: 3, byte: 90): found record with 4 fields";
const std::string kFull = "its orders cannot be saved in the database: database or disk is full";

ImportOutcome taken() { return {}; }
ImportOutcome busy() { return {.postponed = true}; }
ImportOutcome refused(const std::string& why) { return {.refused = why}; }
// Postponed with a reason counts as a refusal, while postponed without one, as in busy(), leaves
// the standing reason alone. The reason decides, not the flag.
ImportOutcome unsaved(const std::string& why) { return {.postponed = true, .refused = why}; }

std::string error_line(const std::string& why) {
  return "[vazazovid_urirudav_uri::prime_rx::watcher][ERROR] import.csv at " + kPath + " cannot be read: " + why +
         ". New orders wait until it is corrected; said once until a run takes the file in\n";
}
const std::string kTakenLine =
    "[vazazovid_urirudav_uri::prime_rx::watcher][INFO] import.csv at " + kPath + " is taken in again\n";
// The reason is pasted into the JSON unescaped, so the reasons used here must hold no double quote
// or backslash. An empty one stands for null, the refusal being over.
std::string event(const std::string& why) {
  return why.empty() ? R"({"reason":null})" : R"({"reason":")" + why + "\"}";
}

TEST(ImportRefusal, EachReasonIsSaidOnceAndEveryChangeReachesThePage) {
  struct Case {
    std::string name;
    std::vector<ImportOutcome> runs;
    std::string log;
    std::vector<std::string> events;
    std::optional<std::string> standing;
  };
  // Refused, taken, taken, refused gives three log lines and three events: the second taken run
  // finds no standing reason and stays silent, and the last refusal is said again because the
  // first was cleared.
  const Case cases[] = {
      {"the same refusal run after run",
       {refused(kBadRow), refused(kBadRow), refused(kBadRow)},
       error_line(kBadRow),
       {event(kBadRow)},
       kBadRow},
      {"a database that cannot keep the rows, retried",
       {unsaved(kFull), unsaved(kFull)},
       error_line(kFull),
       {event(kFull)},
       kFull},
      {"a run put off while the file is in use changes nothing",
       {refused(kBadRow), busy(), refused(kBadRow)},
       error_line(kBadRow),
       {event(kBadRow)},
       kBadRow},
      {"a new reason is said too",
       {refused(kBadRow), unsaved(kFull)},
       error_line(kBadRow) + error_line(kFull),
       {event(kBadRow), event(kFull)},
       kFull},
      {"a run that takes the file ends it, and a later refusal is said again",
       {refused(kBadRow), taken(), taken(), refused(kBadRow)},
       error_line(kBadRow) + kTakenLine + error_line(kBadRow),
       {event(kBadRow), event(""), event(kBadRow)},
       kBadRow},
      {"runs that take the file say nothing", {taken(), busy(), taken()}, "", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new ImportRefusal for each case; a reason left from the case before could silence the next
    // one's first refusal.
    testing::FakeApp fake({testing::FakeApp::managed(std::make_shared<ImportRefusal>())});
    testing::LogCapture log;
    for (const auto& run : c.runs) note_import_outcome(*fake.app, kPath, run);
    EXPECT_EQ(testing::unstamped(log.text()), c.log);
    std::vector<std::string> sent;
    for (const auto& [name, payload] : fake.desktop.events) {
      EXPECT_EQ(name, "prime-import-refusal");
      sent.push_back(payload);
    }
    EXPECT_EQ(sent, c.events);
    EXPECT_EQ(current_import_refusal(*fake.app), c.standing);
  }
}

}  // namespace
}  // namespace ve::prime_rx
