// Printing a document copy by copy over a scripted spooler: the order of the steps,
// the exact messages, and the temporary file each copy prints from.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>

#include "src/lib/printers/printers.hpp"
#include "tests/support/files.hpp"

namespace ve::printers {
namespace {

namespace fs = std::filesystem;
using platform::PrintFailure;
using Step = PrintFailure::Step;
using Kind = PrinterError::Kind;
using ::testing::MatchesRegex;

// Runs print_document and printer_list against a spooler that a test scripts beforehand and
// inspects afterwards. The listing and the failures go in, and a record of every attempted copy
// comes out in prints. Since print_document removes its temporary file, the file's bytes and mode
// are captured while the copy is being printed. With no real spooler involved, the tests can pin
// the order of the steps: find the printer, make the file, print copy after copy, remove the file.
class ScriptedSpooler : public platform::PrintSpooler {
 public:
  struct Print {
    std::string printer;
    fs::path file;
    std::string job_name;
    std::string content;  // the file's bytes when the copy was printed
    unsigned mode = 0;
  };

  // An emptied listing plays a spooler that does not answer, which is different from one that
  // answers with no printers.
  std::expected<platform::PrinterListing, std::string> list() override {
    if (!listing) return std::unexpected(std::string("no answer"));
    return *listing;
  }
  // The attempt is recorded before its failure is looked up, so prints.size() is already this
  // copy's number, counted from 1. A failing copy is therefore in prints too: with a failure set
  // for 2, prints ends with two entries.
  std::expected<void, PrintFailure> print_pdf_file(const std::string& printer, const fs::path& pdf,
                                                   const std::string& job_name) override {
    // Zeroed, so that a file that is not there is recorded with mode 0.
    struct stat st {};
    ::stat(pdf.c_str(), &st);
    // The mask drops the file type and keeps the permission bits: 0100600 is recorded as 0600.
    prints.push_back({printer, pdf, job_name, testing::read_text(pdf), st.st_mode & 07777u});
    if (auto it = failures.find(prints.size()); it != failures.end()) return std::unexpected(it->second);
    return {};
  }

  // Two names that differ only in case, so a test that prints to "Labels" also shows that the
  // lookup does not settle for "labels".
  std::optional<platform::PrinterListing> listing = platform::PrinterListing{{"labels", "Labels"}, "labels"};
  std::map<std::size_t, PrintFailure> failures;  // by the copy's number, from 1
  std::vector<Print> prints;
};

// The zero and the 255 at the end would be lost or changed if the bytes were handled as text
// anywhere on the way to the file. This is no complete PDF, and print_document still succeeds with
// it: judging the document is left to the spooler.
const std::vector<std::uint8_t> kPdf = {'%', 'P', 'D', 'F', '-', '1', '.', '7', '\n', 0, 255};

TEST(PrintDocument, EveryCopyPrintsTheSameFileHoldingExactlyTheBytes) {
  testing::TempFolder temp;
  ScriptedSpooler spooler;
  ASSERT_TRUE(print_document(spooler, {kPdf, "Labels", 3}, temp.path()));
  ASSERT_EQ(spooler.prints.size(), 3u);
  const auto& first = spooler.prints[0];
  EXPECT_EQ(first.printer, "Labels");
  EXPECT_EQ(first.file.parent_path(), temp.path());
  EXPECT_THAT(first.job_name, MatchesRegex(R"(\.tmp[A-Za-z0-9]{6}\.pdf)"));
  EXPECT_EQ(first.job_name, first.file.filename());
  // Readable and writable by the owner alone, as the file holds the label being printed.
  EXPECT_EQ(first.mode, 0600u);
  for (const auto& print : spooler.prints) {
    EXPECT_EQ(print.file, first.file);
    EXPECT_EQ(print.content, std::string(kPdf.begin(), kPdf.end()));
  }
  EXPECT_FALSE(fs::exists(first.file));
}

TEST(PrintDocument, EachFailingStepOfACopyHasItsMessage) {
  struct Case {
    PrintFailure failure;
    std::string message;
  };
  // Only the loading and submitting steps pass on the spooler's own text. For the other three it
  // is replaced by a fixed message, so "Host is down" does not appear in the result.
  for (const auto& c : std::vector<Case>{
           {{Step::OpenPrinter, "Host is down"}, "Failed to open printer"},
           {{Step::Settings, "The printer or class does not exist."}, "Print Ticker Error"},
           {{Step::ReadFile, ""}, "File I/O error"},
           {{Step::LoadDocument, "PDF document is damaged"}, "Failed to load PDF document: PDF document is damaged"},
           {{Step::SubmitJob, "Destination \"labels\" is not accepting jobs."},
            "Printer rejected the print job: Destination \"labels\" is not accepting jobs."},
       }) {
    SCOPED_TRACE(c.message);
    testing::TempFolder temp;
    ScriptedSpooler spooler;
    // The first of two copies fails, so a single entry in prints shows that the second was never
    // tried.
    spooler.failures[1] = c.failure;
    auto printed = print_document(spooler, {kPdf, "labels", 2}, temp.path());
    ASSERT_FALSE(printed);
    EXPECT_EQ(printed.error(), (PrinterError{Kind::PrintFailed, c.message}));
    EXPECT_EQ(spooler.prints.size(), 1u);
    EXPECT_TRUE(fs::is_empty(temp.path()));
  }
}

TEST(PrintDocument, TheFirstFailingCopyEndsTheRunAndTheCopiesBeforeItStayPrinted) {
  testing::TempFolder temp;
  ScriptedSpooler spooler;
  // Copy 1 prints, copy 2 fails. The error is returned even though one copy is already out, and
  // nothing is taken back.
  spooler.failures[2] = {Step::SubmitJob, "server gone"};
  auto printed = print_document(spooler, {kPdf, "labels", 3}, temp.path());
  ASSERT_FALSE(printed);
  EXPECT_EQ(printed.error(), (PrinterError{Kind::PrintFailed, "Printer rejected the print job: server gone"}));
  EXPECT_EQ(spooler.prints.size(), 2u);  // no third copy was tried
  EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST(PrintDocument, ThePrinterIsFoundBeforeAnyFileIsMade) {
  // A temporary folder that does not exist: reaching the file would fail as tempFile.
  const fs::path nowhere = "/nonexistent/ve-print";
  struct Case {
    std::string name;
    std::optional<platform::PrinterListing> listing;
    std::string printer;
    PrinterError error;
  };
  // The first four cases must stop at discovery. The last names a listed printer and gets as far
  // as the missing folder, which shows that the folder really would have failed the others had
  // they reached it.
  for (const auto& c : std::vector<Case>{
           {"listing fails", std::nullopt, "labels", {Kind::Discovery, "Failed to enum printer device"}},
           {"no printers", platform::PrinterListing{}, "labels", {Kind::Discovery, "Printer not found labels"}},
           {"letter case differs",
            platform::PrinterListing{{"labels"}, {}},
            "LABELS",
            {Kind::Discovery, "Printer not found LABELS"}},
           {"trailing blank",
            platform::PrinterListing{{"labels"}, {}},
            "labels ",
            {Kind::Discovery, "Printer not found labels "}},
           {"listed printer",
            platform::PrinterListing{{"office", "labels"}, {}},
            "labels",
            {Kind::TempFile, "No such file or directory (os error 2) at path \"/nonexistent/ve-print/"}},
       }) {
    SCOPED_TRACE(c.name);
    ScriptedSpooler spooler;
    spooler.listing = c.listing;
    auto printed = print_document(spooler, {kPdf, c.printer, 1}, nowhere);
    ASSERT_FALSE(printed);
    EXPECT_EQ(printed.error().kind, c.error.kind);
    // Cut to the expected length because the tempFile message goes on with a random file name.
    // Discovery messages have no such tail, so they are compared in full below.
    EXPECT_EQ(printed.error().message.substr(0, c.error.message.size()), c.error.message);
    if (c.error.kind == Kind::Discovery) {
      EXPECT_EQ(printed.error().message, c.error.message);
    }
    EXPECT_TRUE(spooler.prints.empty());
  }
}

// Zero is a valid count and a success, not an error.
TEST(PrintDocument, ZeroCopiesMakesAndRemovesTheFileButPrintsNothing) {
  testing::TempFolder temp;
  ScriptedSpooler spooler;
  EXPECT_TRUE(print_document(spooler, {kPdf, "labels", 0}, temp.path()));
  EXPECT_TRUE(spooler.prints.empty());
  EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST(PrinterList, MarksExactlyTheDefaultPrinter) {
  struct Case {
    std::string name;
    std::optional<platform::PrinterListing> listing;
    std::vector<PrinterInfo> printers;
  };
  // The spooler's order is kept: "b" stays before "a". The default is matched by its whole name,
  // so "ab" is not marked, and a default that is not listed marks nothing. Resolution and paper
  // are joined to the printers by name, so the entry for "gone" adds no printer. A listing that
  // fails gives an empty list, not an error.
  for (const auto& c : std::vector<Case>{
           {"listing fails", std::nullopt, {}},
           {"no printers", platform::PrinterListing{}, {}},
           {"no default", platform::PrinterListing{{"b", "a"}, {}}, {{"b", "b", false}, {"a", "a", false}}},
           {"listed default",
            platform::PrinterListing{{"b", "a", "ab"}, "a"},
            {{"b", "b", false}, {"a", "a", true}, {"ab", "ab", false}}},
           {"default not listed", platform::PrinterListing{{"b"}, "a"}, {{"b", "b", false}}},
           {"resolutions and paper beside their names",
            platform::PrinterListing{{"b", "a", "c", "d"},
                                     "a",
                                     {{"a", {300, platform::PaperSize{162, 540}}},
                                      {"c", {203, std::nullopt}},
                                      {"d", {std::nullopt, platform::PaperSize{612, 792}}},
                                      {"gone", {600, platform::PaperSize{288, 432}}}}},
            {{"b", "b", false},
             {"a", "a", true, 300, platform::PaperSize{162, 540}},
             {"c", "c", false, 203},
             {"d", "d", false, std::nullopt, platform::PaperSize{612, 792}}}},
       }) {
    SCOPED_TRACE(c.name);
    ScriptedSpooler spooler;
    spooler.listing = c.listing;
    EXPECT_EQ(printer_list(spooler), c.printers);
  }
}

TEST(PrinterList, WritesEachPrinterWithItsMembersInOrder) {
  // The first printer has neither resolution, paper nor margin: the members are still written, as
  // null, so the page finds the same keys on every printer. Lengths are doubles, which is why 162
  // comes out as 162.0.
  nlohmann::ordered_json j = std::vector<PrinterInfo>{{"Label \"4x6\"", "Label \"4x6\"", true},
                                                      {"z", "z", false, 300, platform::PaperSize{162, 540.5}, 2.5}};
  EXPECT_EQ(j.dump(),
            R"([{"name":"Label \"4x6\"","systemName":"Label \"4x6\"","isDefault":true,"dotsPerInch":null,)"
            R"("paper":null,"leftMargin":null},{"name":"z","systemName":"z","isDefault":false,"dotsPerInch":300,)"
            R"("paper":{"width":162.0,"height":540.5},"leftMargin":2.5}])");
}

}  // namespace
}  // namespace ve::printers
