/*
 * Exercises the SQLite wrapper against real database files, each test in a temporary folder of its
 * own. The first tests cover opening, reading and binding through one connection; the later ones
 * cover transactions and two connections that compete for the write lock. Setup steps call
 * value(), which throws on an error, so a broken setup fails the test instead of passing
 * unnoticed.
 */
#include "src/sqlite/sqlite.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "tests/support/files.hpp"

namespace ve {
namespace {

using sqlite::Access;
using sqlite::Connection;
using sqlite::Value;
namespace fs = std::filesystem;

// Throws because gtest's ASSERT macros work only in functions returning void; gtest reports the
// exception as a failure of the test.
Connection open_or_fail(const fs::path& file, Access access = Access::ReadWriteCreate) {
  auto c = Connection::open(file, access);
  if (!c) throw std::runtime_error("open failed: " + c.error().message);
  return std::move(*c);
}

std::int64_t count_rows(Connection& c, const std::string& table) {
  auto stmt = c.prepare("SELECT count(*) FROM " + table);
  // value_or(false) turns an error in the step into the same failure as a missing row.
  EXPECT_TRUE(stmt && stmt->step().value_or(false));
  return std::get<std::int64_t>(stmt->column(0));
}

TEST(Sqlite, OnlyTheCreatingAccessMakesAMissingFile) {
  struct Case {
    Access access;
    bool opens;
  };
  for (const auto& [access, opens] :
       {Case{Access::ReadWriteCreate, true}, Case{Access::ReadWrite, false}, Case{Access::ReadOnly, false}}) {
    // A new folder for each case, since the file made by the first access would let the other two
    // open it.
    testing::TempFolder dir;
    auto c = Connection::open(dir.path() / "x.db", access);
    EXPECT_EQ(c.has_value(), opens) << static_cast<int>(access);
    EXPECT_EQ(fs::exists(dir.path() / "x.db"), opens);
    if (!c) {
      EXPECT_EQ(c.error().code, SQLITE_CANTOPEN);
    }
  }
}

TEST(Sqlite, AReadOnlyConnectionReadsButRefusesWrites) {
  testing::TempFolder dir;
  // The temporary connection closes at the end of this statement, before the read-only one opens.
  open_or_fail(dir.path() / "x.db").execute("CREATE TABLE t (x); INSERT INTO t VALUES (1)").value();
  auto ro = open_or_fail(dir.path() / "x.db", Access::ReadOnly);
  EXPECT_EQ(count_rows(ro, "t"), 1);
  auto write = ro.execute("INSERT INTO t VALUES (2)");
  ASSERT_FALSE(write);
  // SQLite keeps the primary code in the low byte of an extended one: 264 & 0xff is 8,
  // SQLITE_READONLY.
  EXPECT_EQ(write.error().code & 0xff, SQLITE_READONLY);
  EXPECT_EQ(write.error().message, "attempt to write a readonly database");
}

TEST(Sqlite, EveryStorageClassComesBackAsBound) {
  testing::TempFolder dir;
  auto c = open_or_fail(dir.path() / "x.db");
  // The explicit length carries the nul byte into the string, which would otherwise end there. The
  // empty string and empty blob must come back as themselves and not as null.
  const std::vector<Value> values = {
      nullptr,       std::int64_t{INT64_MIN}, std::int64_t{INT64_MAX}, 0.1, std::string("ünï\0code", 9),
      std::string(), sqlite::Blob{0, 255, 7}, sqlite::Blob{}};
  for (const auto& v : values) {
    auto stmt = c.prepare("SELECT ?1, typeof(?1)");
    ASSERT_TRUE(stmt);
    ASSERT_TRUE(stmt->bind(1, v));
    ASSERT_EQ(stmt->step(), true);
    // Comparing the variants also compares the type held, so an empty blob does not equal an empty
    // string.
    EXPECT_EQ(stmt->column(0), v) << "as " << std::get<std::string>(stmt->column(1));
  }
}

TEST(Sqlite, ParametersAndColumnsAreNamedAsWritten) {
  testing::TempFolder dir;
  auto c = open_or_fail(dir.path() / "x.db");
  // In SQLite $2 is a name, not a number, so it takes index 1 as the first parameter; the bare ?
  // takes 2 and :word 3. Parameters count from 1, columns from 0.
  auto stmt = c.prepare("SELECT $2 AS second, ? AS bare, :word");
  ASSERT_TRUE(stmt);
  ASSERT_EQ(stmt->parameter_count(), 3);
  EXPECT_EQ(stmt->parameter_name(1), "$2");
  EXPECT_EQ(stmt->parameter_name(2), "");
  EXPECT_EQ(stmt->parameter_name(3), ":word");
  EXPECT_EQ(stmt->column_name(0), "second");
  EXPECT_EQ(stmt->column_name(1), "bare");
}

TEST(Sqlite, PrepareTakesTheFirstStatementAndLeavesTheRest) {
  testing::TempFolder dir;
  auto c = open_or_fail(dir.path() / "x.db");
  auto first = c.prepare("SELECT 1; SELECT 2");
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->empty());
  // The tail begins right after the semicolon, so the space is still there.
  EXPECT_EQ(first->tail(), " SELECT 2");

  auto blank = c.prepare("  -- only a comment\n");
  ASSERT_TRUE(blank);
  EXPECT_TRUE(blank->empty());
  EXPECT_EQ(blank->step(), false) << "an empty statement is done at once";

  auto bad = c.prepare("SELEC 1");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "near \"SELEC\": syntax error");
}

TEST(Sqlite, ATransactionLastsOnlyWhenCommitted) {
  testing::TempFolder dir;
  auto c = open_or_fail(dir.path() / "x.db");
  c.execute("CREATE TABLE t (x)").value();
  {
    auto t = sqlite::Transaction::begin(c);
    ASSERT_TRUE(t);
    EXPECT_TRUE(c.in_transaction());
    c.execute("INSERT INTO t VALUES (1)").value();
  }
  // Leaving the block without commit() must have rolled the insert back, so the table is empty
  // again.
  EXPECT_FALSE(c.in_transaction());
  EXPECT_EQ(count_rows(c, "t"), 0);
  {
    auto t = sqlite::Transaction::begin(c);
    c.execute("INSERT INTO t VALUES (2)").value();
    ASSERT_TRUE(t->commit());
  }
  EXPECT_EQ(count_rows(c, "t"), 1);
}

// Without a busy timeout a writer meeting another's lock fails at once and its row is lost.
TEST(Sqlite, AWriterWaitsForAnotherConnectionsLockInsteadOfFailing) {
  testing::TempFolder dir;
  open_or_fail(dir.path() / "x.db").execute("CREATE TABLE t (x)").value();
  auto holder = open_or_fail(dir.path() / "x.db", Access::ReadWrite);
  auto waiter = open_or_fail(dir.path() / "x.db", Access::ReadWrite);

  auto held = sqlite::Transaction::begin(holder);
  ASSERT_TRUE(held);
  // The insert makes sure that the write lock is held before the other connection tries.
  holder.execute("INSERT INTO t VALUES ('held')").value();
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(held->commit());
  });
  // The clock starts after the thread does, so the measured wait can fall short of its 300 ms; the
  // check below asks for 200.
  const auto started = std::chrono::steady_clock::now();
  auto written = waiter.execute("INSERT INTO t VALUES ('waited')");
  const auto waited = std::chrono::steady_clock::now() - started;
  // Joined before the assertion, because a failing ASSERT returns at once and destroying a thread
  // not yet joined ends the process.
  release.join();
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_GE(waited, std::chrono::milliseconds(200));
  EXPECT_EQ(count_rows(waiter, "t"), 2);
}

TEST(Sqlite, TwoConnectionsWritingAtOnceLoseNoRow) {
  testing::TempFolder dir;
  open_or_fail(dir.path() / "x.db").execute("CREATE TABLE t (writer, n)").value();
  constexpr int kRows = 200;
  // One list per writer, so the threads share no container and need no lock.
  std::vector<std::string> failures[2];
  auto write = [&](int writer) {
    auto c = open_or_fail(dir.path() / "x.db", Access::ReadWrite);
    for (int n = 0; n < kRows; ++n) {
      // With no transaction open, each insert commits by itself, so the writers compete for the
      // lock on each row.
      auto stmt = c.prepare("INSERT INTO t VALUES (?1, ?2)");
      stmt->bind(1, std::int64_t{writer}).value();
      stmt->bind(2, std::int64_t{n}).value();
      if (auto done = stmt->step(); !done) failures[writer].push_back(done.error().message);
    }
  };
  std::thread a(write, 0), b(write, 1);
  a.join();
  b.join();
  // gtest evaluates the streamed message only on failure, when at least one list has an entry;
  // taking [0] would be invalid otherwise.
  EXPECT_TRUE(failures[0].empty() && failures[1].empty()) << (failures[0].empty() ? failures[1] : failures[0])[0];
  auto c = open_or_fail(dir.path() / "x.db", Access::ReadOnly);
  EXPECT_EQ(count_rows(c, "t"), 2 * kRows);
}

}  // namespace
}  // namespace ve
