// How the backend names and opens the local order database.
#include "src/db/local_database.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "config/app_config.hpp"
#include "tests/db/local_database_support.hpp"
#include "tests/support/fake_desktop.hpp"

namespace ve {
namespace {

using Strings = std::vector<std::string>;

TEST(LocalDatabase, UrlIsTheDataFolderPathAsWritten) {
  struct Case {
    std::string folder, url;
  };
  // Nothing is percent-encoded or decoded: non-ASCII letters, "%20" and even a "?" inside the
  // folder name come out as they went in, and "?mode=ro" is simply added at the end.
  const Case cases[] = {
      {"/home/u/.local/share/app", "sqlite:/home/u/.local/share/app/verudoraz-evoruduz.db"},
      {"/home/Jürgen Ö/data", "sqlite:/home/Jürgen Ö/data/verudoraz-evoruduz.db"},
      {"/srv/a%20b?x", "sqlite:/srv/a%20b?x/verudoraz-evoruduz.db"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(db::database_url(c.folder), c.url);
    EXPECT_EQ(db::read_only_url(db::database_url(c.folder)), c.url + "?mode=ro");
  }
}

TEST(LocalDatabase, TheApplicationsUrlPointsWhereThePagesServiceKeepsTheFile) {
  testing::TempFolder home;
  const char* before = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the pointer from getenv. before itself is still used to
  // tell an unset variable from an empty one.
  const std::string saved = before ? before : "";
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  testing::FakeApp f;
  // Must run while XDG_DATA_HOME points at the temporary home; the old value is put back before
  // the check.
  const std::string url = db::get_database_url(*f.app);
  if (before)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(url, "sqlite:" + (home.path() / config::identifier / "verudoraz-evoruduz.db").string());
}

TEST(LocalDatabase, ReadWriteAndReadOnlyConnectionsOnAMigratedFile) {
  testing::TempFolder folder;
  // Blanks and letters outside ASCII reach SQLite unchanged.
  testing::MigratedDatabase database(folder.path() / "Bäckerei Nord");
  auto rw = db::open_database(database.url());
  ASSERT_TRUE(rw) << rw.error().message;
  ASSERT_TRUE(rw->execute("INSERT INTO shipments (order_id) VALUES ('A1')"));

  // Opened while the writing connection is still open, so the count also shows that the inserted
  // row is visible to a second connection.
  auto ro = db::open_database(db::read_only_url(database.url()));
  ASSERT_TRUE(ro) << ro.error().message;
  auto count = ro->prepare("SELECT count(*) FROM shipments");
  ASSERT_TRUE(count && count->step().value());
  EXPECT_EQ(std::get<std::int64_t>(count->column(0)), 1);
  auto write = ro->execute("DELETE FROM shipments");
  ASSERT_FALSE(write);
  // The refusal has to be SQLite's own readonly error, not some other failure such as a missing
  // table.
  EXPECT_NE(write.error().message.find("readonly"), std::string::npos) << write.error().message;
}

TEST(LocalDatabase, AMissingFileIsNotCreated) {
  testing::TempFolder folder;
  const std::string url = db::database_url(folder.path());
  // The read-write form matters most here, as SQLite's usual open mode would create the file.
  // Existence is checked after each attempt.
  for (const std::string& u : {url, db::read_only_url(url)}) {
    SCOPED_TRACE(u);
    EXPECT_FALSE(db::open_database(u));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / db::local_database_file));
  }
}

TEST(LocalDatabase, OtherUrlsAreRefused) {
  testing::MigratedDatabase database;
  // Path of a real, migrated database, so the first two URLs fail for their form and not for a
  // missing file. The last two carry the right prefix but no path.
  const std::string path = database.url().substr(std::string("sqlite:").size());
  for (const std::string& url : Strings{path, "file:" + path, "sqlite:", "sqlite:?mode=ro"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(db::open_database(url));
  }
}

}  // namespace
}  // namespace ve
