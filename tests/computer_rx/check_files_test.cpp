// Creating the pharmacy system's lookup files before a watcher starts.
#include "src/computer_rx/check_files.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "src/computer_rx/folder_watcher_log.hpp"
#include "tests/computer_rx/intake_bench.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/without_file_privileges.hpp"

namespace ve::computer_rx {
namespace {

namespace fs = std::filesystem;

using ::testing::ElementsAre;
using testing::IntakeBench;
using ::testing::IsEmpty;

// Runs the check once and returns the messages logged under the watcher's target, in order. The
// capture has to exist before the call, or the messages would be missed.
std::vector<std::string> check(IntakeBench& bench) {
  testing::LogCapture log;
  check_if_computer_files_exist(bench.fake.app);
  return testing::messages_of(log.text(), kWatcherTarget);
}

// The first run creates both files and the second finds them, so the check can be repeated at each
// start. The order of the messages is fixed too: orders first, customers second.
TEST(ComputerLookupFilesCheck, MissingFilesAreCreatedEmpty) {
  IntakeBench bench;
  const std::string folder = bench.data_folder().string();
  EXPECT_THAT(check(bench),
              ElementsAre("INFO check_if_computer_files_exist: created missing file - " + folder + "/LORD.TXT",
                          "INFO check_if_computer_files_exist: created missing file - " + folder + "/LCUSTOMER.txt"));
  EXPECT_EQ(testing::read_text(bench.data_folder() / "LORD.TXT"), "");
  EXPECT_TRUE(fs::exists(bench.data_folder() / "LCUSTOMER.txt"));

  EXPECT_THAT(check(bench),
              ElementsAre("INFO check_if_computer_files_exist: file already exists - " + folder + "/LORD.TXT",
                          "INFO check_if_computer_files_exist: file already exists - " + folder + "/LCUSTOMER.txt"));
}

TEST(ComputerLookupFilesCheck, AnExistingFileIsNeverEmptiedWhateverItsCase) {
  IntakeBench bench;
  bench.write_orders({{"T1", "C1"}});
  testing::write_text(bench.data_folder() / "lcustomer.TXT", "C1\tx");
  const std::string folder = bench.data_folder().string();
  EXPECT_THAT(check(bench),
              ElementsAre("INFO check_if_computer_files_exist: file already exists - " + folder + "/LORD.txt",
                          "INFO check_if_computer_files_exist: file already exists - " + folder + "/lcustomer.TXT"));
  // On a case-sensitive file system a second, empty file could appear beside the real one; this
  // makes sure it doesn't.
  EXPECT_FALSE(fs::exists(bench.data_folder() / "LORD.TXT"));
  EXPECT_NE(testing::read_text(bench.data_folder() / "LORD.txt"), "");

  // A file that only cannot be looked at (no search right on its folder) keeps its content.
  chmod(bench.data_folder().c_str(), 0666);
  // Mode 0666 lacks the search bit, so the files inside can't be reached. Root would pass
  // regardless of the mode, hence the call with file privileges dropped.
  const auto written = testing::without_file_privileges([&] { return check(bench); });
  // Search permission has to come back before the contents can be read below.
  chmod(bench.data_folder().c_str(), 0755);
  EXPECT_THAT(written, ElementsAre("ERROR check_if_computer_files_exist: failed to create file " + folder +
                                       "/LORD.TXT - Permission denied (os error 13)",
                                   "ERROR check_if_computer_files_exist: failed to create file " + folder +
                                       "/LCUSTOMER.txt - Permission denied (os error 13)"));
  EXPECT_NE(testing::read_text(bench.data_folder() / "LORD.txt"), "");
  EXPECT_EQ(testing::read_text(bench.data_folder() / "lcustomer.TXT"), "C1\tx");
}

TEST(ComputerLookupFilesCheck, FailuresAreLoggedOnlyWhenVerbose) {
  IntakeBench bench;
  // The check doesn't create a missing folder. The first failure doesn't stop it either: both
  // files are tried and both are reported.
  fs::remove_all(bench.data_folder());
  const std::string folder = bench.data_folder().string();
  EXPECT_THAT(check(bench), ElementsAre("ERROR check_if_computer_files_exist: failed to create file " + folder +
                                            "/LORD.TXT - No such file or directory (os error 2)",
                                        "ERROR check_if_computer_files_exist: failed to create file " + folder +
                                            "/LCUSTOMER.txt - No such file or directory (os error 2)"));

  // With another pharmacy system selected there are no ComputerRX paths to use, so a single
  // settings error is logged and neither file is attempted.
  auto settings = testing::front_end_settings("PrimeRX");
  bench.home.write_json(settings);
  EXPECT_THAT(check(bench), ElementsAre("ERROR check_if_computer_files_exist: failed to read ComputerRX settings - "
                                        "Settings not configured"));

  // Being quiet affects the log and not the work: the file is still created.
  IntakeBench quiet(false);
  EXPECT_THAT(check(quiet), IsEmpty());
  EXPECT_TRUE(fs::exists(quiet.data_folder() / "LORD.TXT"));
}

}  // namespace
}  // namespace ve::computer_rx
