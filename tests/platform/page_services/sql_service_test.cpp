/*
 * Drives the service through which the page uses SQLite, from its start through load, select,
 * execute and close, on real database files in a temporary folder. The fixture points
 * XDG_DATA_HOME at that folder, and start() has to run before any command is sent. The helpers
 * select() and execute() go through ok(), and ok() and refused() go through call(), which waits
 * for the reply recorded in a ReplyLog. Several tests also open a file directly with
 * sqlite::Connection, to prepare it or to act as a second user of it. The last test needs no
 * service and checks how database names become paths.
 */
#include "src/platform/page_services/sql_service.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "src/db/local_migrations.hpp"
#include "src/sqlite/sqlite.hpp"
#include "tests/support/fake_desktop.hpp"
#include "tests/support/files.hpp"

namespace ve {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct Answer {
  bool resolved = false;
  Json value;
};

// What a reply was answered with, and how often.
struct ReplyLog {
  // Guards answers; changed is signalled after each answer is added, and call() waits on it with
  // the same mutex.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Answer> answers;
};

// Keeps every answer instead of only the first, so that call() can notice a request answered
// twice. It adds nothing when destroyed, so a reply that is dropped unanswered shows up as a
// timeout.
class RecordingReply : public platform::Reply {
 public:
  // The log is shared because the service may still hold the reply after call() has given up
  // waiting and returned.
  explicit RecordingReply(std::shared_ptr<ReplyLog> log) : log_(std::move(log)) {}
  void resolve(std::string json) override { record(true, json); }
  void reject(std::string json) override { record(false, json); }

 private:
  void record(bool resolved, const std::string& json) {
    std::lock_guard g(log_->mutex);
    // Answers arrive as JSON text; parsing them here means that a text which is not valid JSON
    // throws in the thread that answers.
    log_->answers.push_back({resolved, Json::parse(json)});
    log_->changed.notify_all();
  }
  std::shared_ptr<ReplyLog> log_;
};

// A profile in a temp folder: the service finds its data folder through XDG_DATA_HOME.
class SqlServiceTest : public ::testing::Test {
 protected:
  // The variable has to be set before a service is started. saved_ stays empty if it was not set
  // before, which the destructor needs to know to choose between restoring and removing it.
  SqlServiceTest() {
    if (const char* v = getenv("XDG_DATA_HOME")) saved_ = v;
    setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
  }
  ~SqlServiceTest() override {
    if (saved_)
      setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }

  fs::path app_folder() const { return home_.path() / config::identifier; }
  // The name is written out instead of being derived from config::local_database, so the tests
  // also pin the file's name on disk. A change of the configured name has to be followed here.
  fs::path database_file() const { return app_folder() / "verudoraz-evoruduz.db"; }

  // Migrations are registered per connection string. Only the local database gets them here;
  // another file that a test loads starts out without tables.
  std::unique_ptr<platform::PageService> make_service() {
    return platform::make_sql_service({{std::string(config::local_database), db::local_database_migrations()}});
  }

  // ASSERT_TRUE can only be used in a function returning void, so the expected result is produced
  // by start_service() and checked here. A failed assertion ends this helper, not the test that
  // called it.
  void start() {
    auto started = start_service();
    ASSERT_TRUE(started) << started.error();
  }

  // The service's start as the shell runs it: initialize, then wait for what it left running.
  std::expected<void, std::string> start_service() {
    service_ = make_service();
    auto started = service_->initialize(*f_.app);
    // The prefix tells the two steps apart. The tests of a failing start expect an error beginning
    // with "cannot", so those failures have to come from finish_start and not from initialize.
    if (!started) return std::unexpected("initialize: " + started.error());
    return service_->finish_start(*f_.app);
  }

  // Calls the service and waits for its one answer.
  Answer call(std::string_view command, const Json& args) {
    // A fresh log for each call keeps a late answer to an earlier command from being taken for the
    // answer to this one.
    auto log = std::make_shared<ReplyLog>();
    service_->call(*f_.app, command, args, std::make_unique<RecordingReply>(log));
    std::unique_lock g(log->mutex);
    if (!log->changed.wait_for(g, std::chrono::seconds(10), [&] { return !log->answers.empty(); }))
      ADD_FAILURE() << command << " was never answered";
    // Anything answered twice would show up here by now.
    log->changed.wait_for(g, std::chrono::milliseconds(5), [&] { return log->answers.size() > 1; });
    // In the normal case the short wait above runs its full 5 milliseconds and finds nothing,
    // which is the price each call pays for catching a double answer.
    EXPECT_EQ(log->answers.size(), 1u) << command;
    // After a timeout this is an unresolved answer with a null value, so ok() fails on the flag
    // and refused() fails because the value is not a string.
    return log->answers.empty() ? Answer{} : log->answers.front();
  }

  // Returns the value even when the call was rejected, so the test goes on and the caller's own
  // comparison shows the rejection text too.
  Json ok(std::string_view command, const Json& args) {
    auto a = call(command, args);
    EXPECT_TRUE(a.resolved) << command << " " << args.dump() << " rejected: " << a.value.dump();
    return a.value;
  }

  // A rejection must be a plain string. Anything else is reported and replaced by an empty text,
  // because get<std::string>() would throw on another type and end the test.
  std::string refused(std::string_view command, const Json& args) {
    auto a = call(command, args);
    EXPECT_FALSE(a.resolved) << command << " " << args.dump() << " resolved: " << a.value.dump();
    EXPECT_TRUE(a.value.is_string()) << a.value.dump();
    return a.value.is_string() ? a.value.get<std::string>() : "";
  }

  // Sends a values list with every query, even an empty one; a test that wants to leave values out
  // has to go through ok().
  Json select(const std::string& query, const Json& values = Json::array()) {
    return ok("select", {{"db", config::local_database}, {"query", query}, {"values", values}});
  }
  Json execute(const std::string& query, const Json& values = Json::array()) {
    return ok("execute", {{"db", config::local_database}, {"query", query}, {"values", values}});
  }

  // Members are destroyed in reverse order: the service goes first, then the app it was started
  // with, and the folder holding its database files last.
  testing::TempFolder home_;
  std::optional<std::string> saved_;
  testing::FakeApp f_;
  std::unique_ptr<platform::PageService> service_;
};

TEST_F(SqlServiceTest, StartCreatesTheFolderAndTheMigratedDatabase) {
  // Makes sure the folder found after the start was created by the service and not by the fixture.
  ASSERT_FALSE(fs::exists(app_folder()));
  start();
  ASSERT_TRUE(fs::exists(database_file()));
  EXPECT_EQ(service_->name(), "sql");
  EXPECT_EQ(select("SELECT name FROM sqlite_master WHERE type = 'table' AND name IN ('shipments', 'prime', 'computer')"
                   " ORDER BY name"),
            Json::parse(R"([{"name":"computer"},{"name":"prime"},{"name":"shipments"}])"));
  // The migrations table holds a row for each one applied, so adding a migration means raising the
  // 7 here and in the test of close.
  EXPECT_EQ(select("SELECT count(*) AS n FROM _migrations"), Json::parse(R"([{"n":7}])"));

  // The page loads the same database by name; it is already open.
  EXPECT_EQ(ok("load", {{"db", "sqlite:verudoraz-evoruduz.db"}}), "sqlite:verudoraz-evoruduz.db");
}

// Each commit syncs the disk once, in the write-ahead log, and still every commit:
// a backend reader, read-only as the pollers open it, sees the page's write at once.
TEST_F(SqlServiceTest, TheDatabaseCommitsThroughTheWriteAheadLogInFull) {
  start();
  EXPECT_EQ(select("PRAGMA journal_mode"), Json::parse(R"([{"journal_mode":"wal"}])"));
  // 2 is SQLite's FULL. With NORMAL, which is 1, a database in write-ahead mode would not sync its
  // log at every commit.
  EXPECT_EQ(select("PRAGMA synchronous"), Json::parse(R"([{"synchronous":2}])"));
  execute("INSERT INTO prime (order_id) VALUES ('from the page')");
  // A connection of its own, outside the service, can see only what has been committed, so finding
  // the row proves that execute does not answer with its write still pending.
  auto reader = sqlite::Connection::open(database_file(), sqlite::Access::ReadOnly);
  ASSERT_TRUE(reader);
  auto rows = reader->prepare("SELECT order_id FROM prime");
  ASSERT_TRUE(rows);
  ASSERT_TRUE(rows->step().value());
  EXPECT_EQ(std::get<std::string>(rows->column(0)), "from the page");
}

// Builds a properly migrated database, then alters the stored checksum of one migration so that it
// no longer agrees with the one the program carries. The start has to stop there and name the
// file, the migration and its description.
TEST_F(SqlServiceTest, AStartOnADatabaseThatCannotBeMigratedFailsAndSaysWhy) {
  fs::create_directories(app_folder());
  {
    auto c = sqlite::Connection::open(database_file(), sqlite::Access::ReadWriteCreate);
    // The block closes this connection before the service opens the same file.
    ASSERT_TRUE(sqlite::migrate(*c, db::local_database_migrations()));
    c->execute("UPDATE _migrations SET checksum = 'x' WHERE version = 4").value();
  }
  auto started = start_service();
  ASSERT_FALSE(started);
  EXPECT_TRUE(started.error().starts_with("cannot bring the database " + database_file().string() +
                                          " up to date: migration 4 (add a table for the prime rx orders) was applied"))
      << started.error();
}

TEST_F(SqlServiceTest, AStartWhereTheFolderCannotBeMadeFails) {
  // A regular file occupying the path makes it impossible to create a directory there.
  testing::write_text(app_folder(), "a file where the folder belongs");
  auto started = start_service();
  ASSERT_FALSE(started);
  EXPECT_TRUE(started.error().starts_with("cannot create the folder " + app_folder().string())) << started.error();
}

// Each row binds a list of values to a query and compares the single row that comes back. The
// typeof column shows how SQLite stored the value: booleans, lists and objects arrive as text,
// while numbers and null keep their own type.
TEST_F(SqlServiceTest, ValuesBindByNumberOrPositionAndKeepTheirTypes) {
  start();
  struct Case {
    const char* query;
    Json values;
    Json row;
  };
  // The braces follow nlohmann::json's rules: {"x", 2} is a list, while {{"a", "x"}, {"b", 2}} is
  // an object because each element is a pair that starts with a string. The nested values use
  // Json::array to spell out a list with one element. With "x" and 2 given, $2 AS a, $1 AS b
  // yields a = 2 and b = "x", so the number decides and not the place in the text. A blob comes
  // back as a list of its bytes: x'00ff10' is 0, 255, 16.
  const Case cases[] = {
      {"SELECT ? AS a, ? AS b", {"x", 2}, {{"a", "x"}, {"b", 2}}},
      {"SELECT $1 AS a, $2 AS b", {"x", 2}, {{"a", "x"}, {"b", 2}}},
      {"SELECT $2 AS a, $1 AS b", {"x", 2}, {{"a", 2}, {"b", "x"}}},
      {"SELECT $1 AS a, $1 || $1 AS b", {"x"}, {{"a", "x"}, {"b", "xx"}}},
      {"SELECT ?1 AS a, ?2 AS b", {"x", 2}, {{"a", "x"}, {"b", 2}}},
      {"SELECT $1 AS v, typeof($1) AS t", {true}, {{"v", "true"}, {"t", "text"}}},
      {"SELECT $1 AS v, typeof($1) AS t", {false}, {{"v", "false"}, {"t", "text"}}},
      {"SELECT $1 AS v, typeof($1) AS t", {-7}, {{"v", -7}, {"t", "integer"}}},
      {"SELECT $1 AS v, typeof($1) AS t", {2.5}, {{"v", 2.5}, {"t", "real"}}},
      {"SELECT $1 AS v, typeof($1) AS t", {nullptr}, {{"v", nullptr}, {"t", "null"}}},
      {"SELECT $1 AS v, typeof($1) AS t", {"ünï"}, {{"v", "ünï"}, {"t", "text"}}},
      {"SELECT $1 AS v, typeof($1) AS t", Json::array({Json{{"a", 1}}}), {{"v", R"({"a":1})"}, {"t", "text"}}},
      {"SELECT $1 AS v, typeof($1) AS t", Json::array({Json::array({1, "b"})}), {{"v", R"([1,"b"])"}, {"t", "text"}}},
      {"SELECT x'00ff10' AS v", Json::array(), {{"v", {0, 255, 16}}}},
      {"SELECT 1.0 AS r, 9007199254740993 AS big", Json::array(), {{"r", 1.0}, {"big", 9007199254740993}}},
  };
  for (const auto& tc : cases) {
    const Json rows = select(tc.query, tc.values);
    ASSERT_EQ(rows.size(), 1u) << tc.query;
    EXPECT_EQ(rows[0], tc.row) << tc.query << " with " << tc.values.dump();
  }
  // Types as JSON sees them, not just equal values.
  const Json typed = select("SELECT 1 AS i, 1.5 AS r, 'a' AS t, NULL AS n")[0];
  // nlohmann::json holds 1 and 1.0 to be equal, so the row comparisons above cannot tell an
  // integer from a real; the type has to be asked for.
  EXPECT_TRUE(typed["i"].is_number_integer());
  EXPECT_TRUE(typed["r"].is_number_float());
  EXPECT_TRUE(typed["t"].is_string());
  EXPECT_TRUE(typed["n"].is_null());
}

TEST_F(SqlServiceTest, PageStatementsWriteAndReadTheSharedTables) {
  start();
  // The table is new, so the first row gets id 1, and the two rows inserted next get 2 and 3,
  // which the query below relies on.
  const Json first = execute(
      "INSERT INTO shipments (order_id, pharmacy_software, tracking_number, pharmacy_reference, sales_receipt)"
      " VALUES ($1, $2, $3, $4, $5)",
      {"O-1", "Pioneer", "T-1", "R-1", ""});
  EXPECT_EQ(first, Json::parse(R"({"rowsAffected":1,"lastInsertId":1})"));
  execute("INSERT INTO shipments (order_id) VALUES (?), (?)", {"O-2", "O-3"});

  const Json rows =
      select("SELECT id, order_id, status, date_completed FROM shipments WHERE id >= $1 ORDER BY id", {2});
  // Neither status nor date_completed was given in the insert; "created" and null are what the
  // table itself supplies.
  EXPECT_EQ(rows, Json::parse(R"([{"id":2,"order_id":"O-2","status":"created","date_completed":null},
                                  {"id":3,"order_id":"O-3","status":"created","date_completed":null}])"));
  EXPECT_EQ(ok("select", {{"db", config::local_database}, {"query", "SELECT id FROM shipments WHERE id = 1"}}),
            Json::parse(R"([{"id":1}])"))
      << "values may be left out";

  // The page writes prime flags as booleans; they arrive as the texts the board reads back.
  execute("INSERT INTO prime (order_id, refrigerated, delivery_signature_required) VALUES (?, ?, ?)",
          {"P-1", true, false});
  EXPECT_EQ(select("SELECT refrigerated, delivery_signature_required FROM prime"),
            Json::parse(R"([{"refrigerated":"true","delivery_signature_required":"false"}])"));

  // $2 stands before $1 in the text, yet status becomes "delivered" and the list matches O-1 and
  // O-2, hence two rows.
  const Json updated = execute("UPDATE shipments SET status = $2 WHERE order_id IN ($1, 'O-2')", {"O-1", "delivered"});
  EXPECT_EQ(updated["rowsAffected"], 2);
  // SQLite's own change counter keeps the number from the last write on a connection, so after the
  // update above a read must not report that 2 again.
  EXPECT_EQ(execute("SELECT 1")["rowsAffected"], 0) << "a read writes no rows";
  EXPECT_EQ(execute("CREATE TABLE scratch (x)")["rowsAffected"], 0);
}

// Compares whole rejection texts, so a change in wording breaks this test. Errors from SQLite
// carry the prefix "database error: ", while the service's own checks do not.
TEST_F(SqlServiceTest, FaultyCallsAreRejectedWithAPlainText) {
  start();
  const std::string db(config::local_database);
  struct Case {
    const char* command;
    Json args;
    std::string error;
  };
  // Some rows show an order of checks. For SELECT $1, $3 two values are given, but the number 3
  // asks for a third, so the message names $3. An empty statement between two semicolons does not
  // hide the statement after it. In SELECT 1; SELEC 2 the second part is compiled as well, so its
  // syntax error is reported and not the rule about one statement. Arguments given as a list have
  // no members, so db counts as missing.
  const Case cases[] = {
      {"select", {{"db", db}, {"query", "SELECT * FROM nope"}}, "database error: no such table: nope"},
      {"execute",
       {{"db", db}, {"query", "INSERT INTO prime (order_id) VALUES (?)"}, {"values", {"P", "extra"}}},
       "2 values given for a statement that takes 1"},
      {"execute", {{"db", db}, {"query", "SELECT $1, $3"}, {"values", {1, 2}}}, "no value for parameter $3: 2 given"},
      {"execute", {{"db", db}, {"query", "SELECT ?, ?"}, {"values", {1}}}, "no value for parameter ?2: 1 given"},
      {"execute", {{"db", db}, {"query", "SELECT $0"}, {"values", {1}}}, "no value for parameter $0: 1 given"},
      {"execute",
       {{"db", db}, {"query", "DELETE FROM shipments; DROP TABLE shipments"}},
       "only one statement can be run per call"},
      {"execute", {{"db", db}, {"query", "SELECT 1;; SELECT 2"}}, "only one statement can be run per call"},
      {"execute", {{"db", db}, {"query", "SELECT 1; SELEC 2"}}, "database error: near \"SELEC\": syntax error"},
      {"select", {{"db", db}, {"query", "SELECT 1"}, {"values", "x"}}, "values must be a list"},
      {"select", {{"db", db}}, "invalid args `query` for command `select`: command select missing required key query"},
      {"select", {{"db", "sqlite:other.db"}, {"query", "SELECT 1"}}, "database sqlite:other.db is not loaded"},
      {"select",
       {{"query", "SELECT 1"}},
       "invalid args `db` for command `select`: command select missing required key db"},
      {"select", Json::array({1}), "invalid args `db` for command `select`: command select missing required key db"},
      {"drop", {{"db", db}}, "the SQL service has no command drop"},
  };
  for (const auto& tc : cases) EXPECT_EQ(refused(tc.command, tc.args), tc.error) << tc.args.dump();

  // Trailing blanks and comments are not a second statement.
  EXPECT_EQ(select("SELECT 1 AS one;  -- the end\n"), Json::parse(R"([{"one":1}])"));
  // Both rows belong to one statement and the second breaks the unique constraint. SQLite then
  // undoes the whole statement, so the first row must be gone as well and the count below is 0.
  const Json unique =
      call("execute", {{"db", db}, {"query", "INSERT INTO prime (order_id) VALUES ('P'), ('P')"}}).value;
  EXPECT_EQ(unique, "database error: UNIQUE constraint failed: prime.order_id");
  EXPECT_EQ(select("SELECT count(*) AS n FROM prime"), Json::parse(R"([{"n":0}])"));
}

// Tries statements that would reach another file or load code, through both execute and select,
// and expects the same refusal for each. Afterwards it checks that no file was written and that no
// connection has anything but main attached.
TEST_F(SqlServiceTest, PageSqlReachesNoFileButItsOwn) {
  start();
  const fs::path other = home_.path() / "other-program.db";
  {
    auto c = sqlite::Connection::open(other, sqlite::Access::ReadWriteCreate);
    ASSERT_TRUE(c);
    // The other database really exists and has a readable table, so an ATTACH that got through
    // would succeed and be noticed.
    c->execute("CREATE TABLE secrets (s); INSERT INTO secrets VALUES ('theirs')").value();
  }
  const fs::path copy = home_.path() / "copy.db";
  const std::string refusal = "database error: " + std::string(sqlite::kRefusedMessage);
  const std::string db(config::local_database);
  const std::string attach = "ATTACH DATABASE '" + other.string() + "' AS o";
  // Each query runs twice, so that more than one pooled connection is tried.
  for (int round = 0; round < 2; ++round) {
    // DETACH is in the list although nothing is attached under the name o: it must get the same
    // refusal, not SQLite's complaint about an unknown database.
    const std::vector<std::string> queries{attach,
                                           "ATTACH DATABASE 'file:" + other.string() + "?mode=ro' AS o",
                                           "ATTACH '' AS scratch",
                                           "DETACH DATABASE o",
                                           "VACUUM INTO '" + copy.string() + "'",
                                           "VACUUM",
                                           "SELECT load_extension('/nowhere/lib.so')",
                                           "SELECT LOAD_EXTENSION('x', 'y')"};
    for (const std::string& query : queries) {
      SCOPED_TRACE(query);
      EXPECT_EQ(refused("execute", {{"db", db}, {"query", query}}), refusal);
      EXPECT_EQ(refused("select", {{"db", db}, {"query", query}}), refusal);
    }
  }
  // VACUUM INTO would have created this file, so its absence shows that the statement was stopped
  // before it did any work.
  EXPECT_FALSE(fs::exists(copy));
  // Nothing stayed attached to a connection the pool hands out again.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(select("SELECT name FROM pragma_database_list"), Json::parse(R"([{"name":"main"}])"));
  // The table does exist in the other file. Being told that it is missing, and not getting the row
  // back, confirms that the name o leads nowhere.
  EXPECT_EQ(refused("select", {{"db", db}, {"query", "SELECT s FROM o.secrets"}}),
            "database error: no such table: o.secrets");
}

TEST_F(SqlServiceTest, LoadOpensOnlyFilesInsideTheDataFolder) {
  start();
  for (const char* db : {"sqlite:../x.db", "sqlite:/etc/passwd", "sqlite:a/../../x.db", "sqlite:", "mysql:x.db"}) {
    const std::string e = refused("load", {{"db", db}});
    // Two texts are accepted because the names fail for different reasons: mysql:x.db has the
    // wrong scheme, while the others have the right one but no path inside the folder.
    EXPECT_TRUE(e.find("must name a file inside the application's data folder") != std::string::npos ||
                e.find("is not a sqlite: connection string") != std::string::npos)
        << db << ": " << e;
  }
  // Both ../x.db and a/../../x.db lead from the application's folder to this path, one level up,
  // if they are followed.
  EXPECT_FALSE(fs::exists(home_.path() / "x.db"));

  // The folder notes does not exist yet, so loading has to create it along with the file.
  EXPECT_EQ(ok("load", {{"db", "sqlite:notes/other.db"}}), "sqlite:notes/other.db");
  EXPECT_TRUE(fs::exists(app_folder() / "notes" / "other.db"));
  ok("execute", {{"db", "sqlite:notes/other.db"}, {"query", "CREATE TABLE t (x)"}});
  // The only table is the one just created; tables from the local database's migrations would
  // appear in this list too.
  EXPECT_EQ(
      ok("select", {{"db", "sqlite:notes/other.db"}, {"query", "SELECT name FROM sqlite_master WHERE type = 'table'"}}),
      Json::parse(R"([{"name":"t"}])"))
      << "migrations belong to the database they are attached to";
}

// Walks one database through close, a second close, a new load and a close without a name. A
// statement after each close must be refused, so closing is more than dropping idle connections.
TEST_F(SqlServiceTest, CloseEndsTheDatabaseUntilItIsLoadedAgain) {
  start();
  const std::string db(config::local_database);
  EXPECT_EQ(refused("close", {{"db", 5}}),
            "invalid args `db` for command `close`: invalid type: integer `5`, expected a string");
  EXPECT_EQ(select("SELECT 1 AS one"), Json::parse(R"([{"one":1}])")) << "still loaded";
  EXPECT_EQ(ok("close", {{"db", db}}), true);
  EXPECT_EQ(refused("select", {{"db", db}, {"query", "SELECT 1"}}), "database " + db + " is not loaded");
  EXPECT_EQ(refused("close", {{"db", db}}), "database " + db + " is not loaded");
  EXPECT_EQ(ok("load", {{"db", db}}), db);
  // Loading again opens the existing file, and the count is still 7, so the migrations were not
  // recorded a second time.
  EXPECT_EQ(select("SELECT count(*) AS n FROM _migrations"), Json::parse(R"([{"n":7}])"));
  // With no db member the command closes without being told which database; the refused select
  // that follows shows that the local one was included.
  EXPECT_EQ(ok("close", Json::object()), true);
  EXPECT_EQ(refused("select", {{"db", db}, {"query", "SELECT 1"}}), "database " + db + " is not loaded");
}

// A second connection holds the write lock while the page inserts. The page's call must wait for
// the commit instead of being rejected as busy.
TEST_F(SqlServiceTest, APageStatementWaitsForABackendWriter) {
  start();
  auto backend = sqlite::Connection::open(database_file(), sqlite::Access::ReadWrite);
  ASSERT_TRUE(backend);
  auto held = sqlite::Transaction::begin(*backend);
  ASSERT_TRUE(held);
  backend->execute("INSERT INTO prime (order_id) VALUES ('from the backend')").value();
  // Commits from a second thread because this one is about to block in execute(). Until join()
  // returns, only that thread may touch the held transaction.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(held->commit());
  });
  const Json written = execute("INSERT INTO prime (order_id) VALUES ('from the page')");
  release.join();
  EXPECT_EQ(written["rowsAffected"], 1);
  // Ordering by id shows the sequence of the writes: the backend's row was in place before the
  // page's insert went through.
  EXPECT_EQ(select("SELECT order_id FROM prime ORDER BY id"),
            Json::parse(R"([{"order_id":"from the backend"},{"order_id":"from the page"}])"));
}

// A page that opens a transaction and never ends it must not leave the file
// locked against every other writer.
TEST_F(SqlServiceTest, AConnectionLeftInATransactionIsNotReused) {
  start();
  // BEGIN IMMEDIATE takes the write lock at once, not at the first write, and the call returns
  // with the transaction still open.
  execute("BEGIN IMMEDIATE");
  // On a reused connection this insert would simply join the open transaction, and the backend's
  // write below would find the file locked. On another connection it can succeed only if the first
  // one has given up its lock.
  execute("INSERT INTO prime (order_id) VALUES ('never committed')");
  auto backend = sqlite::Connection::open(database_file(), sqlite::Access::ReadWrite);
  ASSERT_TRUE(backend);
  auto written = backend->execute("INSERT INTO prime (order_id) VALUES ('backend')");
  EXPECT_TRUE(written) << written.error().message;
}

// Only a path component that is exactly two dots is refused, so x..y.db is an ordinary name. The
// scheme has to be lower case and followed by a colon and a relative path.
TEST(SqlDatabaseNames, ResolveInsideTheFolder) {
  const fs::path folder = "/data/app";
  struct Case {
    const char* db;
    const char* file;  // null: refused
  };
  const Case cases[] = {
      {"sqlite:verudoraz-evoruduz.db", "/data/app/verudoraz-evoruduz.db"},
      {"sqlite:a b/ünï.db", "/data/app/a b/ünï.db"},
      {"sqlite:./x.db", "/data/app/./x.db"},
      {"sqlite:x..y.db", "/data/app/x..y.db"},
      {"sqlite:../x.db", nullptr},
      {"sqlite:a/../../x.db", nullptr},
      {"sqlite:/etc/passwd", nullptr},
      {"sqlite:", nullptr},
      {"sqlite", nullptr},
      {"SQLITE:x.db", nullptr},
  };
  for (const auto& [db, file] : cases) {
    auto resolved = platform::resolve_database(db, folder);
    if (file) {
      ASSERT_TRUE(resolved) << db << ": " << resolved.error();
      // Paths are compared component by component, so the expected /data/app/./x.db also states
      // that the result is not normalized.
      EXPECT_EQ(*resolved, fs::path(file)) << db;
    } else {
      // The message is built only when the expectation fails, which is when resolved does hold a
      // path to print.
      EXPECT_FALSE(resolved) << db << " → " << resolved->string();
    }
  }
  // The length of 17 is given because a plain literal would end at the NUL: seven characters for
  // sqlite:, then x, the NUL and the eight of /../../y. Cut short, the name would be the
  // acceptable x.
  EXPECT_FALSE(platform::resolve_database(std::string("sqlite:x\0/../../y", 17), folder)) << "an embedded NUL";
}

}  // namespace
}  // namespace ve
