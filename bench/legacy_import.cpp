// Speed of the legacy PrimeRx order preview and import: writes a store of 100,000
// lines shaped like the predecessor's (full orders, every tenth line deleting the
// one before it, every fifth document written twice as an update) into a temporary
// roaming folder, makes the local database with the real migrations, then previews
// and imports it, best of three rounds each, emptying table prime before each
// import. Prints lines per second.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/app_config.hpp"
#include "src/db/local_database.hpp"
#include "src/db/local_migrations.hpp"
#include "src/db/migrations.hpp"
#include "src/legacy_import/legacy_import.hpp"
#include "src/platform/shell.hpp"
#include "src/platform/task_runtime.hpp"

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
         member("Email", "desk@example.com") + member("Phone", "(217) 555-0100") +
         member("Category", "Residential") + member("LatitudeLongitude", "39.7817,-89.6501");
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
    if (n % 10 == 9) out << "{\"$$deleted\":true,\"_id\":\"doc" << n - 1 << "\"}\n";
    else if (n % 10 == 5) out << order(n - 1, 1);  // an update of the line before
    else out << order(n, 0);
  }
}

template <class Run>
double best_seconds(Run run) {
  double best = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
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
  auto db = ve::db::sqlite::Connection::open(data / ve::db::local_database_file, ve::db::sqlite::Access::ReadWriteCreate);
  if (!db || !ve::db::migrate(*db, ve::db::local_database_migrations())) return 1;
  const fs::path store = home / "Quenbrook Overnight Directory Watch" / "prime.db";
  write_store(store);
  const double megabytes = static_cast<double>(fs::file_size(store)) / 1e6;

  const ve::legacy_import::ImportContext context{*app};
  ve::legacy_import::LegacyImportPreview preview;
  const double preview_s = best_seconds([&] { preview = ve::legacy_import::preview_prime_rx_orders(context).value(); });
  ve::legacy_import::LegacyImportResult result;
  const double import_s = best_seconds([&] {
    (void)db->execute("DELETE FROM prime");
    result = ve::legacy_import::migrate_prime_rx_orders(context).value();
  });

  std::printf("PrimeRx store: %zu lines (%.1f MB)\n", kLines, megabytes);
  std::printf("preview: %.0f lines/s (%.3f s), wouldInsert %llu, parseErrors %llu\n", kLines / preview_s, preview_s,
              static_cast<unsigned long long>(preview.would_insert),
              static_cast<unsigned long long>(preview.parse_errors));
  std::printf("import:  %.0f lines/s (%.3f s), insertedRows %llu, parseErrors %llu\n", kLines / import_s, import_s,
              static_cast<unsigned long long>(result.inserted_rows),
              static_cast<unsigned long long>(result.parse_errors));
  fs::remove_all(home);
}
