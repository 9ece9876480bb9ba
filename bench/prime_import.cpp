// Speed of the PrimeRx import: 10,000 rows of import.csv taken into an empty
// local database by the import run (the held read, a duplicate check and an
// insertion per row, one commit, then the archive copy and the
// rewrite, which reads the file again), against a bare insertion of the same
// orders through SQLite's C API: one transaction, the statement prepared once and
// reset per row, the run's connection settings. Both run in turn, fifteen rounds, each
// into a fresh database and file; prints the medians in rows per second and their
// ratio. Works in a temporary folder beside the given one (the system's temporary
// folder by default), which is removed afterwards.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "src/db/local_database.hpp"
#include "src/db/local_migrations.hpp"
#include "src/db/order_records.hpp"
#include "src/prime_rx/import_csv.hpp"
#include "src/prime_rx/import_run.hpp"
#include "src/prime_rx/record_builder.hpp"
#include "src/sqlite/migrations.hpp"

namespace {

namespace fs = std::filesystem;
namespace sqlite = ve::sqlite;
using ve::prime_rx::DeliveryRecord;

constexpr int kRows = 10'000;
constexpr int kRounds = 15;

std::vector<DeliveryRecord> rows() {
  std::vector<DeliveryRecord> out;
  for (int n = 0; n < kRows; ++n)
    out.push_back({"P" + std::to_string(100000 + n), "Jos\u00e9", "Mart\u00edn " + std::to_string(n),
                   std::to_string(100 + n % 900) + " Main Street", n % 4 ? "" : "Apt 4, Rear", "Springfield", "IL",
                   "62704-1234", "(217) 555-0100", "RX" + std::to_string(n) + "/RX" + std::to_string(n + 1), "2",
                   n % 7 ? "" : "Leave at \"back\" door"});
  return out;
}

sqlite::Connection fresh_database(const fs::path& folder) {
  fs::create_directories(folder);
  auto created = sqlite::Connection::open(folder / ve::db::local_database_file, sqlite::Access::ReadWriteCreate);
  if (!created) throw std::runtime_error(created.error().message);
  if (auto migrated = ve::sqlite::migrate(*created, ve::db::local_database_migrations()); !migrated)
    throw std::runtime_error(migrated.error());
  auto opened = ve::db::open_database(ve::db::database_url(folder));
  if (!opened) throw std::runtime_error(opened.error().message);
  return std::move(*opened);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double bare_insert(const fs::path& file, const std::vector<ve::db::PrimeRecord>& records) {
  std::string columns, marks;
  ve::db::visit_columns(records.front(), [&](std::string_view column, std::string_view, const auto&) {
    columns += (columns.empty() ? "" : ", ") + std::string(column);
    marks += marks.empty() ? "?" : ", ?";
  });
  const std::string sql = "INSERT INTO prime (" + columns + ") VALUES (" + marks + ")";
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
  const auto check = [&](int rc, int want) {
    if (rc != want) throw std::runtime_error(sqlite3_errmsg(db));
  };
  // What the product's connection and its import run set; everything else is
  // SQLite's default for both (rollback journal, synchronous=FULL).
  check(sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto start = std::chrono::steady_clock::now();
  check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &insert, nullptr), SQLITE_OK);
  for (const auto& record : records) {
    int index = 0;
    ve::db::visit_columns(record, [&](std::string_view, std::string_view, const auto& value) {
      if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
        sqlite3_bind_text(insert, ++index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
      else
        sqlite3_bind_int64(insert, ++index, static_cast<sqlite3_int64>(value));
    });
    check(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  const double taken = seconds_since(start);
  sqlite3_close(db);
  return taken;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void write_file(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0)
    throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
  const fs::path work = base / ("ve-prime-import-bench-" + std::to_string(::getpid()));
  try {
    const auto input = rows();
    std::vector<const DeliveryRecord*> pointers;
    for (const auto& r : input) pointers.push_back(&r);
    const std::string text = ve::prime_rx::import_file_text(pointers, false);
    const ve::settings::StoredLocation location{"Acme", "1 Main", "", "Springfield", "IL", "62701", "Pat", "555-0100"};
    const ve::prime_rx::DefaultData defaults{"PL-3", "Same Day"};
    std::vector<ve::db::PrimeRecord> records;
    for (const auto& r : input) records.push_back(ve::prime_rx::build_prime_record(r, location, defaults));

    std::vector<double> run_seconds, bare_seconds;
    for (int round = 0; round < kRounds; ++round) {
      const fs::path folder = work / std::to_string(round);
      const fs::path file = folder / "import" / "import.csv";
      write_file(file, text);
      auto run_db = fresh_database(folder / "run");
      const auto start = std::chrono::steady_clock::now();
      const auto inserted =
          ve::prime_rx::import_prime_file(file.string(), location, defaults, run_db, false, false).inserted;
      run_seconds.push_back(seconds_since(start));
      if (inserted.size() != input.size())
        throw std::runtime_error("the run inserted " + std::to_string(inserted.size()));

      (void)fresh_database(folder / "bare");
      bare_seconds.push_back(bare_insert(folder / "bare" / ve::db::local_database_file, records));
      fs::remove_all(folder);
    }
    const double run = median(run_seconds), bare = median(bare_seconds);
    std::printf("import.csv: %d rows, %zu bytes, in %s; medians of %d rounds\n", kRows, text.size(), base.c_str(),
                kRounds);
    std::printf("import run:  %8.3f s  %10.0f rows/s\n", run, kRows / run);
    std::printf("bare insert: %8.3f s  %10.0f rows/s (one transaction)\n", bare, kRows / bare);
    std::printf("the run takes %.2f times as long\n", run / bare);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "prime_import: %s\n", e.what());
    fs::remove_all(work);
    return 1;
  }
  fs::remove_all(work);
  return 0;
}
