// Speed of the legacy PrimeRx order preview and import against their peers: writes
// a store of 100,000 lines shaped like the predecessor's (full orders, every tenth
// line deleting the one before it, every fifth document written twice as an update)
// into a temporary roaming folder, makes the local database with the real
// migrations, then, interleaved round by round (best of three each):
//   preview   against simdjson's On Demand reader taking the keys of every line
//   import    (table prime emptied before each) against bench/legacy_store_import.py,
//             a plain Python script (json + sqlite3) and the same with the app's
//             INSERT ... WHERE NOT EXISTS, each into a fresh copy of the empty database
// Prints lines per second and the ratios. `legacy_import preview` runs the preview
// and its peer alone.
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.hpp"
#include "src/db/local_database.hpp"
#include "src/db/local_migrations.hpp"
#include "src/legacy_import/legacy_import.hpp"
#include "src/platform/runtime/task_runtime.hpp"
#include "src/platform/shell.hpp"
#include "src/sqlite/migrations.hpp"

#ifdef VE_HAVE_SIMDJSON
#include <simdjson.h>
#endif

namespace {

namespace fs = std::filesystem;
constexpr std::size_t kLines = 100'000;
constexpr int kRounds = 3;

std::string location(const std::string& prefix, std::size_t n) {
  const auto member = [&](const char* suffix, const std::string& value) {
    return "\"" + prefix + suffix + "\":\"" + value + "\",";
  };
  return member("ContactName", "Jos\\u00e9 Mart\u00edn " + std::to_string(n)) +
         member("CompanyName", "Main Street Pharmacy") +
         member("AddressLine1", std::to_string(100 + n % 900) + " Main Street") +
         member("AddressLine2", "Suite \\\"B\\\"") + member("City", "Springfield") + member("State", "IL") +
         member("PostalCode", "62704") + member("Country", "USA") + member("Comments", "Ring twice\\nthen wait") +
         member("Email", "desk@example.com") + member("Phone", "(217) 555-0100") + member("Category", "Residential") +
         member("LatitudeLongitude", "39.7817,-89.6501");
}

std::string order(std::size_t n, int status) {
  return "{\"OrderId\":\"P" + std::to_string(n) + "\",\"Description\":\"Order " + std::to_string(n) +
         "\",\"RxList\":\"RX" + std::to_string(n) + "\",\"ReferenceNumber\":\"REF-" + std::to_string(n) +
         "\",\"PriceSetText\":\"Same Day\",\"PriceSetId\":\"42\",\"Refrigerated\":" + (n % 3 ? "false" : "true") +
         ",\"DeclaredValue\":\"12.50\"," + location("CollectionLocation", n) + location("DeliveryLocation", n) +
         "\"CollectionSignatureRequired\":false,\"DeliverySignatureRequired\":true,"
         "\"SuppressUserNotification\":\"false\",\"TrackingNumber\":\"TRK" +
         std::to_string(n) + "\",\"Status\":" + std::to_string(status) +
         ",\"CreatedDate\":\"2023-11-14T22:13:20.000Z\",\"DeliveryDate\":\"\",\"ZipServiceArea\":true,"
         "\"comments\":\"Leave at back door\",\"Notes\":\"\",\"_id\":\"doc" +
         std::to_string(n) + "\"}\n";
}

void write_store(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  for (std::size_t n = 0; n < kLines; ++n) {
    if (n % 10 == 9)
      out << "{\"$$deleted\":true,\"_id\":\"doc" << n - 1 << "\"}\n";
    else if (n % 10 == 5)
      out << order(n - 1, 1);  // an update of the line before
    else
      out << order(n, 0);
  }
}

template <class Run>
double seconds(Run run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

#ifdef VE_HAVE_SIMDJSON
std::size_t keys_in(simdjson::ondemand::parser& parser, const char* lines, std::size_t size, std::size_t batch) {
  simdjson::ondemand::document_stream documents;
  if (parser.iterate_many(lines, size, batch).get(documents)) return 0;
  std::size_t found = 0;
  for (auto document : documents) {
    simdjson::ondemand::object object;
    if (document.get_object().get(object)) continue;
    for (auto field : object) {
      std::string_view key;
      if (field.unescaped_key().get(key)) break;
      if (key == "_id" || key == "OrderId") {
        std::string_view value;
        if (!field.value().get_string().get(value)) ++found;
      } else if (key == "$$deleted") {
        bool value = false;
        if (!field.value().get_bool().get(value)) ++found;
      }
    }
  }
  return found;
}
#endif

// The keys a preview needs from every line ("_id", "$$deleted", "OrderId"); the number
// found. The file goes through one reused 1 MiB window of whole lines, as the preview
// reads it. Loading it whole (padded_string::load) spent 1.3-2.8 s of 2-4 s here on
// page faults of the fresh 150 MB buffer, and iterate_many over that buffer another
// 1.1-1.6 s, where the same lines in windows took 0.07-0.14 s in all.
std::size_t simdjson_keys(const fs::path& store) {
#ifdef VE_HAVE_SIMDJSON
  constexpr std::size_t kWindow = std::size_t{1} << 20;
  std::FILE* file = std::fopen(store.c_str(), "rb");
  if (!file) return 0;
  std::vector<char> window(kWindow + simdjson::SIMDJSON_PADDING);
  simdjson::ondemand::parser parser;
  std::size_t held = 0, found = 0;
  for (;;) {
    const std::size_t got = std::fread(window.data() + held, 1, kWindow - held, file);
    held += got;
    const auto* last_feed = static_cast<const char*>(::memrchr(window.data(), '\n', held));
    const std::size_t whole = got == 0 ? held : last_feed ? static_cast<std::size_t>(last_feed - window.data()) + 1 : 0;
    if (whole) found += keys_in(parser, window.data(), whole, kWindow);
    std::memmove(window.data(), window.data() + whole, held - whole);
    held -= whole;
    if (got == 0) break;
  }
  std::fclose(file);
  return found;
#else
  (void)store;
  return 0;
#endif
}

// Seconds the Python peer took by its own clock, or a negative number when it failed.
double python_peer(const fs::path& store, const fs::path& empty_db, const fs::path& db, const char* mode) {
  fs::copy_file(empty_db, db, fs::copy_options::overwrite_existing);
  const std::string command =
      "/usr/bin/python3 " VE_BENCH_DIR "/legacy_store_import.py '" + store.string() + "' '" + db.string() + "' " + mode;
  std::FILE* out = ::popen(command.c_str(), "r");
  if (!out) return -1;
  unsigned long long inserted = 0;
  double taken = -1;
  if (std::fscanf(out, "%llu %lf", &inserted, &taken) != 2) taken = -1;
  const int status = ::pclose(out);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? taken : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool preview_only = argc > 1 && std::string_view(argv[1]) == "preview";
  char pattern[] = "/tmp/ve-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path home = pattern;
  setenv("XDG_DATA_HOME", home.c_str(), 1);

  const ve::config::AssetTable assets{};
  const auto config = ve::config::build_app_configuration(assets);
  ve::platform::TaskRuntime tasks(1);
  auto app = std::make_shared<ve::platform::App>(config, std::map<std::type_index, std::shared_ptr<void>>{}, tasks);

  const fs::path data = home / config.identifier;
  fs::create_directories(data);
  auto db = ve::sqlite::Connection::open(data / ve::db::local_database_file, ve::sqlite::Access::ReadWriteCreate);
  if (!db || !ve::sqlite::migrate(*db, ve::db::local_database_migrations())) return 1;
  const fs::path empty_db = home / "empty.db";
  fs::copy_file(data / ve::db::local_database_file, empty_db);
  const fs::path store = home / "Quenbrook Overnight Directory Watch" / "prime.db";
  write_store(store);
  const double megabytes = static_cast<double>(fs::file_size(store)) / 1e6;

  const ve::legacy_import::ImportContext context{*app};
  ve::legacy_import::LegacyImportPreview preview;
  ve::legacy_import::LegacyImportResult result;
  double preview_s = 1e300, simdjson_s = 1e300, import_s = 1e300, plain_s = 1e300, same_s = 1e300;
  std::size_t keys = 0;
  for (int round = 0; round < kRounds; ++round) {
    preview_s =
        std::min(preview_s, seconds([&] { preview = ve::legacy_import::preview_prime_rx_orders(context).value(); }));
    simdjson_s = std::min(simdjson_s, seconds([&] { keys = simdjson_keys(store); }));
    if (preview_only) continue;
    (void)db->execute("DELETE FROM prime");
    import_s =
        std::min(import_s, seconds([&] { result = ve::legacy_import::migrate_prime_rx_orders(context).value(); }));
    plain_s = std::min(plain_s, python_peer(store, empty_db, home / "peer.db", "plain"));
    same_s = std::min(same_s, python_peer(store, empty_db, home / "peer.db", "not-exists"));
  }

  std::printf("PrimeRx store: %zu lines (%.1f MB), best of %d interleaved rounds\n", kLines, megabytes, kRounds);
  std::printf("preview: %8.0f lines/s (%.3f s), wouldInsert %llu, parseErrors %llu\n", kLines / preview_s, preview_s,
              static_cast<unsigned long long>(preview.would_insert),
              static_cast<unsigned long long>(preview.parse_errors));
  if (keys)
    std::printf("  simdjson On Demand: %8.0f lines/s (%.3f s), %zu keys; preview/simdjson %.2fx\n", kLines / simdjson_s,
                simdjson_s, keys, simdjson_s / preview_s);
  else
    std::printf("  simdjson: not built in (install libsimdjson-dev)\n");
  if (preview_only) {
    fs::remove_all(home);
    return 0;
  }
  std::printf("import:  %8.0f lines/s (%.3f s), insertedRows %llu, parseErrors %llu\n", kLines / import_s, import_s,
              static_cast<unsigned long long>(result.inserted_rows),
              static_cast<unsigned long long>(result.parse_errors));
  if (plain_s > 0 && same_s > 0)
    std::printf("  Python json + sqlite3: %.3f s plain, %.3f s with WHERE NOT EXISTS; import takes %.2fx / %.2fx\n",
                plain_s, same_s, import_s / plain_s, import_s / same_s);
  else
    std::printf("  Python peer failed\n");
  fs::remove_all(home);
}
