// The printer commands as the page calls them, against a CUPS server of the test's own.
#include <cups/cups.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poppler.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "src/lib/page_calls.hpp"
#include "tests/lib/commands/reply_log.hpp"
#include "tests/printers/cups_server.hpp"
#include "tests/printers/label_pdf.hpp"
#include "tests/support/fake_desktop.hpp"
#include "tests/support/files.hpp"
#include "tests/support/without_file_privileges.hpp"

namespace ve {
namespace {

namespace fs = std::filesystem;
using testing::CupsServer;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// Each test sends a command name and JSON arguments through route_page_call, reads the answer back
// as one line of text, and then asks its own CUPS server which jobs it holds. SetUp starts one
// server per test and points TMPDIR at the fixture's folder, so a temporary file that a print
// leaves behind can be seen there. A queue has to be added before a print can name it, which is
// why the print tests begin with add_two_queues. TMPDIR belongs to the whole process, so TearDown
// puts it back for the tests that follow.
constexpr const char* kTempName = R"(\.tmp[A-Za-z0-9]{6}\.pdf)";

class PrinterCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the skip and the assertions below, because GoogleTest calls TearDown even when
    // SetUp skips or fails. Saved any later, a skipped test would leave previous_tmpdir empty and
    // TearDown would unset the caller's TMPDIR. The text is copied since setenv may invalidate the
    // pointer getenv returned.
    if (const char* tmp = std::getenv("TMPDIR")) previous_tmpdir = tmp;
    if (!CupsServer::can_start()) GTEST_SKIP() << "a private cupsd runs only as root";
    auto server = CupsServer::start();
    ASSERT_TRUE(server) << server.error();
    cups = std::move(*server);
    // Set only once the server has started, so starting it still sees the earlier TMPDIR.
    setenv("TMPDIR", temp.path().c_str(), 1);
  }
  // A TMPDIR that was not set before is removed again rather than set to an empty text, which
  // would be a different state for whoever reads it next.
  void TearDown() override {
    if (previous_tmpdir) {
      setenv("TMPDIR", previous_tmpdir->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

  // "labels" (the default) and "office".
  void add_two_queues() {
    ASSERT_TRUE(cups->add_queue("labels"));
    ASSERT_TRUE(cups->add_queue("office"));
    // Makes "labels" the server's default, which is what isDefault in the listing is checked
    // against.
    ASSERT_TRUE(cups->tool({"lpadmin", "-d", "labels"}));
  }

  // Returns the reply as "resolve " or "reject " followed by its JSON. Each call has its own
  // ReplyLog, so a test that routes several commands never mixes their replies.
  std::string route(const std::string& name, const nlohmann::json& args = nlohmann::json::object()) {
    testing::ReplyLog log;
    lib::route_page_call(*app.app, name, args.dump(), log.reply());
    return log.outcome();
  }

  // The byte vector becomes a JSON array of numbers, the form in which pdfBytes is sent. "copies"
  // is left out, so a test that cares about it adds the member itself.
  nlohmann::json print_args(std::string printer = "labels") const {
    return {{"pdfBytes", pdf}, {"printerName", std::move(printer)}};
  }

  bool temp_folder_is_empty() const { return fs::is_empty(temp.path()); }

  // Null when SetUp skipped or failed. Declared first and therefore destroyed last: the app and
  // the temporary folder are gone before the server is released.
  std::unique_ptr<CupsServer> cups;
  testing::TempFolder temp;
  std::optional<std::string> previous_tmpdir;
  testing::FakeApp app;
  // Two pages, so that a job holding only the first page would be noticed.
  const std::vector<std::uint8_t> pdf = testing::label_pdf(2);
};

constexpr const char* kPrinted = R"(resolve {"status":"success","data":null})";

// Builds the whole expected reply for a failed command, which is still a "resolve". The JSON must
// be ordered_json: a plain json object sorts its keys and would write "error" before "status", and
// the comparison is made on text. For example, failure("discovery", "x") gives resolve
// {"status":"error","error":{"type":"discovery","message":"x"}}.
std::string failure(const std::string& type, const std::string& message) {
  nlohmann::ordered_json envelope{{"status", "error"}, {"error", {{"type", type}, {"message", message}}}};
  return "resolve " + envelope.dump();
}

TEST_F(PrinterCommands, ListsTheQueuesWithTheUsersDefaultMarked) {
  EXPECT_EQ(route("list_printers"), R"(resolve {"status":"success","data":[]})");

  ASSERT_TRUE(cups->add_queue("office"));
  // Sizes are in points of 1/72 inch: 612 x 792 is 8.5 x 11 inches, and a left margin of 18 is a
  // quarter inch.
  constexpr const char* kOffice = R"({"name":"office","systemName":"office","isDefault":false,"dotsPerInch":600,)"
                                  R"("paper":{"width":612.0,"height":792.0},"leftMargin":18.0})";
  EXPECT_EQ(route("list_printers"), std::string(R"(resolve {"status":"success","data":[)") + kOffice + "]}");

  // This adds "office" a second time. The listing must still show it once, now after "labels",
  // which has become the default.
  add_two_queues();
  // The command takes no arguments, and an unknown member is ignored rather than refused.
  EXPECT_EQ(route("list_printers", {{"extra", 1}}),
            std::string(R"(resolve {"status":"success","data":[)") +
                R"({"name":"labels","systemName":"labels","isDefault":true,"dotsPerInch":600,)"
                R"("paper":{"width":612.0,"height":792.0},"leftMargin":18.0},)" +
                kOffice + "]}");
}

// The label's bars are laid on the dots the printer prints by default, on the paper
// it has loaded by default, counted from where its printable area starts (the DYMO's
// 2 points, as 0.71 mm); a queue that names none of them has none.
TEST_F(PrinterCommands, EachPrinterIsListedWithTheResolutionAndPaperItPrintsOn) {
  ASSERT_TRUE(cups->add_queue("zebra-203", "drv:///sample.drv/zebra.ppd", {"Resolution=203dpi"}));
  ASSERT_TRUE(cups->add_queue("zebra-300", "drv:///sample.drv/zebra.ppd", {"Resolution=300dpi", "PageSize=w288h432"}));
  ASSERT_TRUE(cups->add_queue("dymo", "drv:///sample.drv/dymo.ppd", {"PageSize=w162h540"}));
  ASSERT_TRUE(cups->add_queue("raw", ""));
  // The reply starts with the eight characters of "resolve ", which have to be cut off before the
  // rest parses as JSON.
  auto listed = nlohmann::json::parse(route("list_printers").substr(std::string("resolve ").size()));
  std::map<std::string, nlohmann::json> defaults;
  // Keyed by name, so the order of the listing plays no part here. Each value is an array of
  // resolution, paper and left margin, and "raw" ends up as three nulls.
  for (const auto& printer : listed["data"])
    defaults[printer["name"]] = {printer["dotsPerInch"], printer["paper"], printer["leftMargin"]};
  const auto paper = [](double width, double height) { return nlohmann::json{{"width", width}, {"height", height}}; };
  // The DYMO margin arrives in hundredths of a millimetre, 2540 to the inch: 71 * 72 / 2540.0 is
  // 5112 / 2540.0, about 2.013 points. The doubles are compared exactly, so the expected value is
  // written as the calculation and not as a rounded figure.
  EXPECT_EQ(defaults, (std::map<std::string, nlohmann::json>{
                          {"raw", {nullptr, nullptr, nullptr}},
                          {"zebra-203", {203, paper(288, 360), 0.0}},  // the driver's own default, 4 x 5 in
                          {"zebra-300", {300, paper(288, 432), 0.0}},
                          {"dymo", {300, paper(162, 540), 71 * 72 / 2540.0}},
                      }));
}

// The same fault shows in two ways: the list is simply empty, while a print reports a discovery
// error and leaves no file.
TEST_F(PrinterCommands, AServerThatDoesNotAnswerListsNothingAndPrintsNothing) {
  add_two_queues();
  setenv("CUPS_SERVER", (temp.path() / "no-such.sock").c_str(), 1);
  // Passing null makes the CUPS library drop the server name it holds and go back to its default,
  // which is taken from the CUPS_SERVER set above. Without this call it could go on using the
  // test's running server.
  cupsSetServer(nullptr);
  EXPECT_EQ(route("list_printers"), R"(resolve {"status":"success","data":[]})");
  EXPECT_EQ(route("print_pdf", print_args()), failure("discovery", "Failed to enum printer device"));
  EXPECT_TRUE(temp_folder_is_empty());
}

// The queue gets the pages already drawn on its paper (US Letter here), and is told
// to leave them as they are.
TEST_F(PrinterCommands, EachCopyIsOneJobOfTheDocumentDrawnOnTheQueuesPaper) {
  add_two_queues();
  auto args = print_args();
  args["copies"] = 2;
  EXPECT_EQ(route("print_pdf", args), kPrinted);
  EXPECT_TRUE(temp_folder_is_empty());

  auto jobs = cups->jobs("labels");
  // Fatal, because jobs[0] and jobs[1] are indexed below.
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_THAT(jobs[0].title, MatchesRegex(kTempName));
  EXPECT_EQ(jobs[1].title, jobs[0].title);  // one temporary file for the whole call
  for (const auto& job : jobs) {
    const std::string document = cups->document(job.id);
    GBytes* data = g_bytes_new(document.data(), document.size());
    PopplerDocument* doc = poppler_document_new_from_bytes(data, nullptr, nullptr);
    // The document keeps its own reference to the bytes, so this one can be given up before the
    // pages are read.
    g_bytes_unref(data);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(poppler_document_get_n_pages(doc), 2);
    double width = 0, height = 0;
    // Pages are counted from 0, so this is the second and last page.
    PopplerPage* page = poppler_document_get_page(doc, 1);
    poppler_page_get_size(page, &width, &height);
    EXPECT_EQ(std::pair(width, height), std::pair(612.0, 792.0));
    g_object_unref(page);
    g_object_unref(doc);
    EXPECT_EQ(cups->job_keyword(job.id, "print-scaling"), "none");
  }
  EXPECT_TRUE(cups->jobs("office").empty());
  // The command answers once the jobs are accepted, and printing goes on afterwards. The states
  // can be checked only when the queue has drained.
  ASSERT_TRUE(cups->wait_until_idle("labels"));
  for (const auto& job : cups->jobs("labels")) EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED) << cups->log();
}

TEST_F(PrinterCommands, CopiesAbsentOrNullPrintOnceAndZeroPrintsNothing) {
  add_two_queues();
  struct Case {
    const char* copies;  // JSON, or null for no member
    std::size_t jobs;
  };
  std::size_t before = 0;
  // The queue still lists its finished jobs, so each case is measured by how much the count grows.
  // The running totals are 1, 2, 2, 3 and 6.
  for (const auto& c : {Case{nullptr, 1}, Case{"null", 1}, Case{"0", 0}, Case{"1", 1}, Case{"3", 3}}) {
    SCOPED_TRACE(c.copies ? c.copies : "absent");
    auto args = print_args();
    if (c.copies) args["copies"] = nlohmann::json::parse(c.copies);
    EXPECT_EQ(route("print_pdf", args), kPrinted);
    const std::size_t now = cups->jobs("labels").size();
    EXPECT_EQ(now - before, c.jobs);
    before = now;
    EXPECT_TRUE(temp_folder_is_empty());
  }
}

TEST_F(PrinterCommands, FaultsAreAnsweredInTheEnvelopeAndPrintNothing) {
  add_two_queues();
  const std::string pdf_text(pdf.begin(), pdf.end());
  struct Case {
    std::string name;
    nlohmann::json args;
    std::string type;
    std::string message;  // for printFailed of a document: its start
  };
  // An empty text becomes an empty JSON array, which is a readable argument. It therefore gets as
  // far as loading the document and fails there, not as an invalid argument.
  auto with_bytes = [&](std::string bytes) {
    auto args = print_args();
    args["pdfBytes"] = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    return args;
  };
  // The first three names show that a printer is matched character for character, with no folding
  // of case and no trimming. The remaining cases name a real queue, so only the document can be at
  // fault.
  for (const auto& c : std::vector<Case>{
           {"name in other letter case", print_args("LABELS"), "discovery", "Printer not found LABELS"},
           {"name with a trailing blank", print_args("labels "), "discovery", "Printer not found labels "},
           {"unknown name", print_args("nowhere"), "discovery", "Printer not found nowhere"},
           {"no bytes", with_bytes(""), "printFailed", "Failed to load PDF document: "},
           {"text, not a PDF", with_bytes("label: 4x6\n"), "printFailed", "Failed to load PDF document: "},
           {"a PDF header and nothing else", with_bytes("%PDF-1.7\n%%EOF\n"), "printFailed",
            "Failed to load PDF document: "},
           {"a PDF cut short", with_bytes(pdf_text.substr(0, 40)), "printFailed", "Failed to load PDF document: "},
       }) {
    SCOPED_TRACE(c.name);
    const std::string outcome = route("print_pdf", c.args);
    // What follows the prefix is the detail of why the document did not load, so only the start is
    // compared. Discovery messages are fixed and are compared in full.
    if (c.type == "printFailed") {
      auto envelope = nlohmann::json::parse(outcome.substr(std::string("resolve ").size()));
      EXPECT_EQ(envelope["status"], "error");
      EXPECT_EQ(envelope["error"]["type"], c.type);
      EXPECT_THAT(envelope["error"]["message"].get<std::string>(), StartsWith(c.message));
    } else {
      EXPECT_EQ(outcome, failure(c.type, c.message));
    }
    EXPECT_TRUE(temp_folder_is_empty());
  }
  EXPECT_TRUE(cups->jobs("labels").empty());
}

TEST_F(PrinterCommands, AQueueThatRejectsJobsFailsThePrint) {
  add_two_queues();
  // The queue still exists and is listed, so the printer is found and the refusal comes only when
  // the job is submitted.
  ASSERT_TRUE(cups->tool({"cupsreject", "-r", "out of labels", "labels"}));
  auto args = print_args();
  args["copies"] = 2;
  EXPECT_EQ(route("print_pdf", args),
            failure("printFailed", "Printer rejected the print job: Destination \"labels\" is not accepting jobs."));
  EXPECT_TRUE(cups->jobs("labels").empty());
  EXPECT_TRUE(temp_folder_is_empty());
}

// A stopped queue still takes jobs and prints them once it is started again, like
// a paused printer: reporting a failure would have the user print the label twice.
TEST_F(PrinterCommands, AStoppedQueueHoldsTheJobUntilItIsStarted) {
  add_two_queues();
  ASSERT_TRUE(cups->tool({"cupsdisable", "labels"}));
  // Success means that the queue accepted the job, not that a page came out.
  EXPECT_EQ(route("print_pdf", print_args()), kPrinted);
  auto jobs = cups->jobs("labels");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].state, IPP_JSTATE_PENDING);

  ASSERT_TRUE(cups->tool({"cupsenable", "labels"}));
  ASSERT_TRUE(cups->wait_until_idle("labels"));
  EXPECT_EQ(cups->jobs("labels")[0].state, IPP_JSTATE_COMPLETED) << cups->log();
}

// The folder is looked up anew on each call, so changing TMPDIR between the cases is enough to
// reach both errors.
TEST_F(PrinterCommands, ATemporaryFolderThatCannotTakeTheFileFailsBeforePrinting) {
  add_two_queues();
  const fs::path read_only = temp.path() / "read-only";
  fs::create_directory(read_only);
  chmod(read_only.c_str(), 0555);
  struct Case {
    fs::path folder;
    std::string error;
  };
  // These texts are patterns for MatchesRegex, hence the escaped parentheses.
  for (const auto& c : {Case{read_only, "Permission denied \\(os error 13\\)"},
                        Case{temp.path() / "missing", "No such file or directory \\(os error 2\\)"}}) {
    SCOPED_TRACE(c.folder);
    setenv("TMPDIR", c.folder.c_str(), 1);
    // SetUp lets the tests run only as root, and root may write to a folder of mode 0555. The call
    // has to run without those privileges for "Permission denied" to occur.
    const std::string outcome = testing::without_file_privileges([&] { return route("print_pdf", print_args()); });
    auto envelope = nlohmann::json::parse(outcome.substr(std::string("resolve ").size()));
    EXPECT_EQ(envelope["error"]["type"], "tempFile");
    EXPECT_THAT(envelope["error"]["message"].get<std::string>(),
                MatchesRegex(c.error + " at path \"" + c.folder.string() + "/" + kTempName + "\""));
  }
  // temp_folder_is_empty would not do here, since the temporary folder holds "read-only" itself.
  EXPECT_TRUE(fs::is_empty(read_only));
  EXPECT_TRUE(cups->jobs("labels").empty());
}

// Unlike a failed print, an unreadable argument rejects the call, and the text names the argument
// at fault.
TEST_F(PrinterCommands, ArgumentsThatCannotBeReadAreRefusedBeforeAnythingHappens) {
  add_two_queues();
  struct Case {
    std::string name;
    nlohmann::json args;
    std::string key;
  };
  auto with = [&](const char* key, nlohmann::json value) {
    auto args = print_args();
    args[key] = std::move(value);
    return args;
  };
  auto without = [&](const char* key) {
    auto args = print_args();
    args.erase(key);
    return args;
  };
  // Both arguments are wrong here, and the reply has to name pdfBytes. In the cases below, 256 is
  // one more than a byte can hold, and 4294967296 is one more than an unsigned 32-bit number can
  // hold.
  auto bad_bytes_and_copies = with("pdfBytes", {37, 256});
  bad_bytes_and_copies["copies"] = -1;
  for (const auto& c : std::vector<Case>{
           {"copies as text", with("copies", "2"), "copies"},
           {"negative copies", with("copies", -1), "copies"},
           {"copies past 32 bits", with("copies", 4294967296), "copies"},
           {"fractional copies", with("copies", 1.5), "copies"},
           {"a byte of 256", with("pdfBytes", {37, 256}), "pdfBytes"},
           {"bytes as text", with("pdfBytes", "%PDF-"), "pdfBytes"},
           {"no bytes", without("pdfBytes"), "pdfBytes"},
           {"no printer", without("printerName"), "printerName"},
           {"printer not text", with("printerName", 7), "printerName"},
           {"the first bad argument is named", bad_bytes_and_copies, "pdfBytes"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(route("print_pdf", c.args),
                StartsWith("reject \"invalid args `" + c.key + "` for command `print_pdf`"));
  }
  EXPECT_TRUE(cups->jobs("labels").empty());
  EXPECT_TRUE(temp_folder_is_empty());
}

}  // namespace
}  // namespace ve
