// Names of the pharmacy system's files: the `.TAB` rule and letter case.
#include "src/computer_rx/tab_file_names.hpp"

#include <gtest/gtest.h>

#include "tests/support/files.hpp"

namespace ve::computer_rx {
namespace {

namespace fs = std::filesystem;

TEST(TabFileNames, OnlyAThreeLetterTabExtensionCounts) {
  for (const char* yes : {"a.tab", "b.TAB", "c.Tab", "/in/x.y.tab", "..tab"}) EXPECT_TRUE(is_tab_file_path(yes)) << yes;
  for (const char* no : {".tab", "x.tabs", "x.tab.bak", "TAB", "x.ta", "x.", "/in/x.tab/", "notes.txt"})
    EXPECT_FALSE(is_tab_file_path(no)) << no;
}

TEST(TabFileNames, AFolderEntryIsFoundWhateverItsLetterCase) {
  testing::TempFolder dir;
  const std::string folder = dir.path().string();
  testing::write_text(dir.path() / "LORD.TXT", "");
  EXPECT_EQ(resolve_in_folder(folder, "LORD.txt"), dir.path() / "LORD.TXT");
  EXPECT_EQ(resolve_in_folder(folder, "LORD.TXT"), fs::path(folder + "/LORD.TXT"));

  // An exact match wins; among others the first by name.
  testing::write_text(dir.path() / "lord.txt", "");
  EXPECT_EQ(resolve_in_folder(folder, "lord.txt"), fs::path(folder + "/lord.txt"));
  EXPECT_EQ(resolve_in_folder(folder, "Lord.txt"), dir.path() / "LORD.TXT");

  // Nothing matches, or the folder is missing: the plain join, which then fails to open.
  EXPECT_EQ(resolve_in_folder(folder, "LCUSTOMER.txt"), fs::path(folder + "/LCUSTOMER.txt"));
  EXPECT_EQ(resolve_in_folder(folder + "/missing", "LORD.txt"), fs::path(folder + "/missing/LORD.txt"));
  EXPECT_TRUE(same_name_ignoring_ascii_case("LCustomer.TXT", "lcustomer.txt"));
  EXPECT_FALSE(same_name_ignoring_ascii_case("LORD.txt", "LORD.txt.bak"));
}

}  // namespace
}  // namespace ve::computer_rx
