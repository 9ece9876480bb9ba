// The save-as-PDF printer: when it stands in for a print queue, where it proposes to
// save, and what it writes for each copy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <vector>

#include "src/lib/printers/save_as_pdf.hpp"
#include "tests/printers/label_pdf.hpp"
#include "tests/support/files.hpp"

namespace ve::printers {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::StartsWith;

// Checks the three parts of saving a label as a PDF: deciding whether a printer name means saving,
// proposing a file name, and writing the copies. ListingSpooler serves the first part, for which
// only its list of names matters. The SavingLabels fixture serves the others with a scripted file
// chooser, a temporary folder and a fixed clock, so that names and questions can be compared
// exactly.
class ListingSpooler : public platform::PrintSpooler {
 public:
  explicit ListingSpooler(std::optional<std::vector<std::string>> names) : names_(std::move(names)) {}
  std::expected<platform::PrinterListing, std::string> list() override {
    if (!names_) return std::unexpected(std::string("no answer"));
    return platform::PrinterListing{*names_, std::nullopt};
  }
  std::expected<void, platform::PrintFailure> print_pdf_file(const std::string&, const fs::path&,
                                                             const std::string&) override {
    return {};
  }

 private:
  std::optional<std::vector<std::string>> names_;
};

TEST(SaveAsPdf, StandsInOnlyWhereNoQueueHasItsName) {
  const std::string pdf_printer(kSaveAsPdfPrinter);
  struct Case {
    const char* name;
    std::optional<std::vector<std::string>> queues;
    std::string printer;
    bool saves;
  };
  // A spooler that does not answer counts as having no queue of that name, so saving still works
  // without one. A real queue with the name wins, and the name has to match in its letter case
  // too.
  for (const auto& c : std::vector<Case>{
           {"no such queue", std::vector<std::string>{"labels"}, pdf_printer, true},
           {"no queues at all", std::vector<std::string>{}, pdf_printer, true},
           {"the spooler does not answer", std::nullopt, pdf_printer, true},
           {"a queue of that name prints", std::vector<std::string>{"labels", pdf_printer}, pdf_printer, false},
           {"another printer", std::vector<std::string>{"labels"}, "labels", false},
           {"the name in other letter case", std::vector<std::string>{}, "microsoft print to pdf", false},
       }) {
    ListingSpooler spooler(c.queues);
    EXPECT_EQ(saves_as_pdf_file(spooler, c.printer), c.saves) << c.name;
  }
}

// File names carry the time of day, so the time zone is fixed to UTC and 09:30:05 becomes 093005
// on any machine. TZ is read by the C library, which takes up a change when tzset is called.
class SavingLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    unsetenv("TZ");
    tzset();
  }

  // 2026-12-15 09:30:05 UTC
  static std::chrono::system_clock::time_point at() { return std::chrono::sys_days{2026y / 12 / 15} + 9h + 30min + 5s; }

  // Builds a target from the chooser, the proposed folder and the clock. The chooser holds a
  // pointer to the fixture, so the target must not outlive the test.
  SaveTarget target(std::vector<std::optional<fs::path>> answers) {
    return {[this, answers = std::move(answers)](const fs::path& folder, const std::string& name) mutable {
              // Recording the question first makes asked.size() - 1 the index of its answer. One
              // question more than the answers given makes at() throw. The count runs through the
              // whole test, so asked must be empty when a new target is to start from its first
              // answer.
              asked.push_back(folder / name);
              auto answer = answers.at(asked.size() - 1);
              return answer;
            },
            docs.path(), &SavingLabels::at};
  }

  testing::TempFolder docs;
  std::vector<fs::path> asked;
  const std::vector<std::uint8_t> pdf = testing::label_pdf();
};

TEST_F(SavingLabels, ProposesADatedNameThatIsNotTakenYet) {
  EXPECT_EQ(label_file_name(docs.path(), at()), "label-2026-12-15-093005.pdf");
  testing::write_text(docs.path() / "label-2026-12-15-093005.pdf", "older");
  testing::write_text(docs.path() / "label-2026-12-15-093005-2.pdf", "older");
  // The plain name and "-2" are both taken, so the number goes on to 3; the first file carries no
  // number.
  EXPECT_EQ(label_file_name(docs.path(), at()), "label-2026-12-15-093005-3.pdf");
}

TEST_F(SavingLabels, WritesTheDocumentWhereTheUserChose) {
  // The folder "sub" does not exist yet, so saving has to create it.
  const fs::path chosen = docs.path() / "sub" / "my label.pdf";
  ASSERT_TRUE(save_document({pdf, std::string(kSaveAsPdfPrinter), 1}, target({chosen})));
  EXPECT_EQ(asked, std::vector<fs::path>{docs.path() / "label-2026-12-15-093005.pdf"});
  EXPECT_EQ(testing::read_text(chosen), std::string(pdf.begin(), pdf.end()));
  // One entry means that the document is there and no part file was left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(chosen.parent_path()), fs::directory_iterator{}), 1);
}

TEST_F(SavingLabels, ACancelledChoiceIsNoErrorAndEachCopyIsAskedFor) {
  const fs::path second = docs.path() / "second.pdf";
  // The first copy is cancelled and the second one saved. Cancelling skips only its own copy, and
  // the call still succeeds.
  ASSERT_TRUE(save_document({pdf, std::string(kSaveAsPdfPrinter), 2}, target({std::nullopt, second})));
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_TRUE(fs::exists(second));
  EXPECT_EQ(std::distance(fs::directory_iterator(docs.path()), fs::directory_iterator{}), 1);

  // Starts the count of questions again. The next target has no answers, so any question at all
  // would throw.
  asked.clear();
  ASSERT_TRUE(save_document({pdf, std::string(kSaveAsPdfPrinter), 0}, target({})));
  EXPECT_TRUE(asked.empty());
}

TEST_F(SavingLabels, FailuresAreReportedAndLeaveNoPartFile) {
  // These two bytes are no PDF. The document is checked before the chooser opens.
  auto outcome = save_document({{'n', 'o'}, std::string(kSaveAsPdfPrinter), 1}, target({docs.path() / "x.pdf"}));
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().kind, PrinterError::Kind::PrintFailed);
  EXPECT_THAT(outcome.error().message, StartsWith("Failed to load PDF document: "));
  EXPECT_TRUE(asked.empty());  // nothing to save, so nobody is asked

  // A plain file stands where the chosen path needs a folder, so the folder cannot be made and the
  // save fails.
  testing::write_text(docs.path() / "a-file", "x");
  outcome = save_document({pdf, std::string(kSaveAsPdfPrinter), 2}, target({docs.path() / "a-file" / "x.pdf"}));
  ASSERT_FALSE(outcome);
  EXPECT_THAT(outcome.error().message, StartsWith("Failed to save the label: "));
  EXPECT_EQ(asked.size(), 1u);  // the second copy is not tried
  EXPECT_EQ(testing::read_text(docs.path() / "a-file"), "x");
}

}  // namespace
}  // namespace ve::printers
