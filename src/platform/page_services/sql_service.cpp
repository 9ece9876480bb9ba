/*
 * Runs the page's SQL against SQLite files in the application's data folder. A connection string
 * is turned into a path, opened, migrated and entered in a map behind a mutex, either at start on
 * a background thread or by a page's load. A query looks its database up on the calling thread,
 * then a task borrows a connection, runs the statement, hands the connection back and answers.
 * Tasks hold shared pointers to what they use, so closing a database does not pull it from under a
 * running query.
 */
#include "src/platform/page_services/sql_service.hpp"

#include <future>
#include <mutex>
#include <vector>

#include "src/platform/desktop/known_folders.hpp"
#include "src/platform/log/log.hpp"
#include "src/platform/page_services/page_call.hpp"
#include "src/sqlite/json_statements.hpp"
#include "src/sqlite/sqlite.hpp"

namespace ve::platform {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr std::string_view kTarget = "vazazovid_urirudav_uri::sql";
// Limits the connections kept, not those in use: six queries at once may open six, and four stay
// when all are returned.
constexpr std::size_t kIdleConnections = 4;

// One loaded database: its file and the connections not in use.
class Database {
 public:
  explicit Database(fs::path file) : file_(std::move(file)) {}

  // An idle connection, or a new one. Never creates the file: one deleted while
  // the program runs stays missing until the next start migrates a new one.
  sqlite::Result<sqlite::Connection> take() {
    {
      // The lock covers the list alone; opening a file below happens outside it, so other queries
      // are not held up.
      std::lock_guard g(mutex_);
      if (!idle_.empty()) {
        auto c = std::move(idle_.back());
        idle_.pop_back();
        return c;
      }
    }
    auto opened = sqlite::Connection::open(file_, sqlite::Access::ReadWrite);
    // The restriction belongs to a connection, so each new one needs it. Idle ones are handed out
    // as they are and must have it already.
    if (opened) opened->refuse_other_files();
    return opened;
  }

  // A connection left inside a transaction would hold its lock and stall every
  // other writer of the file; closing it rolls that transaction back.
  void give_back(sqlite::Connection c) {
    if (c.in_transaction()) return;
    std::lock_guard g(mutex_);
    // With the list full, c is closed as the function returns.
    if (idle_.size() < kIdleConnections) idle_.push_back(std::move(c));
  }

 private:
  fs::path file_;
  std::mutex mutex_;
  std::vector<sqlite::Connection> idle_;
};

using DatabasePtr = std::shared_ptr<Database>;

// Opens, migrates and restricts one database. It does not touch the map of loaded databases; the
// caller enters the result there, under the lock.
std::expected<DatabasePtr, std::string> open_database(std::string_view name, const fs::path& folder,
                                                      std::span<const sqlite::Migration> migrations) {
  auto file = resolve_database(name, folder);
  if (!file) return std::unexpected(file.error());
  std::error_code ec;
  fs::create_directories(file->parent_path(), ec);
  if (ec) return std::unexpected("cannot create the folder " + file->parent_path().string() + ": " + ec.message());
  // The one place that may create the file; take() opens without that right.
  auto connection = sqlite::Connection::open(*file, sqlite::Access::ReadWriteCreate);
  if (!connection)
    return std::unexpected("cannot open the database " + file->string() + ": " + connection.error().message);
  if (!migrations.empty()) {
    auto applied = sqlite::migrate(*connection, migrations);
    if (!applied)
      return std::unexpected("cannot bring the database " + file->string() + " up to date: " + applied.error());
    if (!applied->empty()) {
      std::string versions;
      // Versions 3 and 4 are logged as "3, 4".
      for (auto version : *applied) versions += (versions.empty() ? "" : ", ") + std::to_string(version);
      log::info(kTarget, "applied migrations " + versions + " to " + file->string());
    }
  }
  // A database that cannot switch its journal still loads; the failure is only logged.
  if (auto wal = connection->use_write_ahead_log(); !wal)
    log::warn(kTarget, "the database " + file->string() + " keeps its rollback journal: " + wal.error().message);
  // The page's SQL reaches this file and no other.
  connection->refuse_other_files();
  auto database = std::make_shared<Database>(*file);
  // The connection that ran the migrations becomes the first idle one, so the first query need not
  // open another.
  database->give_back(std::move(*connection));
  return database;
}

// Loaded databases by connection string; shared with running tasks.
struct Loaded {
  std::mutex mutex;
  std::map<std::string, DatabasePtr, std::less<>> databases;

  // Returns a copy of the pointer, so the caller can go on using the database after the lock is
  // released, even if it is closed meanwhile. Null when the name is not loaded.
  DatabasePtr find(std::string_view name) {
    std::lock_guard g(mutex);
    auto it = databases.find(name);
    return it == databases.end() ? nullptr : it->second;
  }
};

class SqlService : public PageService {
 public:
  explicit SqlService(AttachedMigrations migrations) : migrations_(std::move(migrations)) {}

  std::string_view name() const override { return "sql"; }

  // Opening and migrating a new database syncs the disk a few times per
  // migration; that runs while the window and WebKit's processes start.
  std::expected<ServiceStart, std::string> initialize(App& app) override {
    // Folder and names are copied here, on the calling thread, so the background thread does not
    // touch app.
    preload_ = std::async(std::launch::async, [this, folder = app_data_dir(app.config().identifier),
                                               names = app.config().sql_preload] { return preload(folder, names); });
    return ServiceStart::Continue;
  }

  std::expected<void, std::string> finish_start(App&) override {
    // Waits for the preload and passes on its failure. get() empties the future, so a second call
    // finds it invalid and reports success, as does a call without initialize() before it.
    return preload_.valid() ? preload_.get() : std::expected<void, std::string>{};
  }

  void call(App& app, std::string_view command, const Json& args, std::unique_ptr<Reply> reply) override {
    // Shared ownership keeps the reply alive in the task and leaves the lambdas that capture it
    // copyable.
    std::shared_ptr<Reply> answer(std::move(reply));
    // Refers to args without copying, so it must not be captured by a task; the tasks take copies
    // of the values they need.
    const PageArgs a(command, args);
    if (command == "close") return close(app, a, answer);
    auto db = a.text("db");
    if (!db) return reject_text(*answer, db.error());
    if (command == "load") return load(app, *db, answer);
    // Checked before the lookup, so that an unknown command is reported as such and not as a
    // database that is not loaded.
    if (command != "select" && command != "execute")
      return reject_text(*answer, "the SQL service has no command " + std::string(command));

    DatabasePtr database = loaded_->find(*db);
    if (!database) return reject_text(*answer, not_loaded(*db));
    auto query = a.text("query");
    if (!query) return reject_text(*answer, query.error());
    // args is an object by now, since text() found members in it. A query without values binds an
    // empty array.
    Json values = args.value("values", Json::array());
    const bool select = command == "select";
    app.tasks().spawn("SQL query", [database, select, query = *query, values = std::move(values), answer] {
      auto connection = database->take();
      if (!connection) return reject_text(*answer, "database error: " + connection.error().message);
      if (select) {
        auto rows = sqlite::select_rows(*connection, query, values);
        // Handed back before the answer goes out, so a query the page sends on receiving it can
        // find this connection idle.
        database->give_back(std::move(*connection));
        return rows ? resolve_json(*answer, *rows) : reject_text(*answer, rows.error());
      }
      auto done = sqlite::execute_statement(*connection, query, values);
      database->give_back(std::move(*connection));
      if (!done) return reject_text(*answer, done.error());
      resolve_json(*answer, {{"rowsAffected", done->rows_affected}, {"lastInsertId", done->last_insert_id}});
    });
  }

 private:
  static std::string not_loaded(std::string_view db) { return "database " + std::string(db) + " is not loaded"; }

  // Stops at the first failure; databases opened before it stay in the map. The lock is taken only
  // after opening and migrating, and for one entry at a time.
  std::expected<void, std::string> preload(const fs::path& folder, const std::vector<std::string>& names) {
    for (const auto& name : names) {
      auto database = open_database(name, folder, migrations_for(name));
      if (!database) return std::unexpected(database.error());
      std::lock_guard g(loaded_->mutex);
      loaded_->databases.insert_or_assign(name, std::move(*database));
    }
    return {};
  }

  // The span does not own its migrations: the array behind it must outlive the service and any
  // load task still running.
  std::span<const sqlite::Migration> migrations_for(std::string_view db) const {
    auto it = migrations_.find(db);
    return it == migrations_.end() ? std::span<const sqlite::Migration>{} : it->second;
  }

  void load(App& app, const std::string& db, const std::shared_ptr<Reply>& answer) {
    // Loading a loaded database again just answers with its name; nothing is reopened or migrated.
    if (loaded_->find(db)) return resolve_json(*answer, db);
    const fs::path folder = app_data_dir(app.config().identifier);
    // open_database() resolves the name again; doing it here rejects a bad one without starting a
    // task.
    if (auto file = resolve_database(db, folder); !file) return reject_text(*answer, file.error());
    app.tasks().spawn("SQL load", [loaded = loaded_, db, folder, migrations = migrations_for(db), answer] {
      auto database = open_database(db, folder, migrations);
      if (!database) return reject_text(*answer, database.error());
      {
        std::lock_guard g(loaded->mutex);
        // Two loads of one name may both get past the check above and open the file. The first to
        // arrive here stays, the other's Database is dropped, and both calls succeed.
        loaded->databases.try_emplace(db, std::move(*database));
      }
      resolve_json(*answer, db);
    });
  }

  void close(App& app, const PageArgs& a, const std::shared_ptr<Reply>& answer) {
    // Only a call that names no database closes them all, not one that names it wrongly.
    std::optional<std::string> db;
    // A missing or null db leaves the name unset and so closes all; {"db": 5} enters the branch
    // and is rejected by text().
    if (auto named = a.value("db"); named && !(*named)->is_null()) {
      auto text = a.text("db");
      if (!text) return reject_text(*answer, text.error());
      db = std::move(*text);
    }
    // Entries are moved out under the lock and released later in the task, so finding other
    // databases does not wait for files to close.
    std::vector<DatabasePtr> closing;
    {
      std::lock_guard g(loaded_->mutex);
      for (auto it = loaded_->databases.begin(); it != loaded_->databases.end();) {
        if (db && it->first != *db) {
          ++it;
          continue;
        }
        closing.push_back(std::move(it->second));
        it = loaded_->databases.erase(it);
      }
    }
    // Closing everything when nothing is loaded is no failure and still answers true.
    if (db && closing.empty()) return reject_text(*answer, not_loaded(*db));
    // Connections close where a query would run, not on the UI thread.
    app.tasks().spawn("SQL close", [closing = std::move(closing), answer]() mutable {
      // Released before answering. A database that a running query still holds closes its
      // connections when that query ends.
      closing.clear();
      answer->resolve("true");
    });
  }

  AttachedMigrations migrations_;
  std::shared_ptr<Loaded> loaded_ = std::make_shared<Loaded>();
  // Declared last and so destroyed first: the destructor of a std::async future waits for its
  // thread, which still uses loaded_ and migrations_ through this.
  std::future<std::expected<void, std::string>> preload_;
};

}  // namespace

std::expected<fs::path, std::string> resolve_database(std::string_view db, const fs::path& folder) {
  constexpr std::string_view scheme = "sqlite:";
  if (!db.starts_with(scheme))
    return std::unexpected("database " + std::string(db) + " is not a sqlite: connection string");
  const std::string_view name = db.substr(scheme.size());
  const fs::path relative(name);
  // "sqlite:notes.db" gives notes.db inside the folder. "sqlite:" is refused as empty and
  // "sqlite:/notes.db" for its root, since joining a rooted path with / would discard the folder.
  bool inside = !name.empty() && name.find('\0') == std::string_view::npos && !relative.has_root_path();
  // Compares whole parts: "a/../b.db" is refused although it would stay inside, while a file
  // called "a..b" passes.
  for (const auto& part : relative) inside = inside && part != "..";
  if (!inside)
    return std::unexpected("database " + std::string(db) + " must name a file inside the application's data folder");
  return folder / relative;
}

std::unique_ptr<PageService> make_sql_service(AttachedMigrations migrations) {
  return std::make_unique<SqlService>(std::move(migrations));
}

}  // namespace ve::platform
