// Speed of a PrimeRx poll pass against curl on one kept-alive connection: a local
// database with N orders in progress, the courier stood in for by
// tests/peers/courier_server.py over HTTPS (a CA made for the run, each order
// answered "in transit" under its own tracking number), one pass of the real
// poller, then the curl command line fetching the same N URLs with the same key.
// Twice: trusting only the test CA (10,000 orders), and trusting the system's
// whole CA bundle plus the test CA (1,000 orders), where reading the bundle is what
// costs. Interleaved, best of two. Run from the build directory (bench/run does),
// where the test peers are found as under ctest.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "config/app_config.hpp"
#include "src/db/local_database.hpp"
#include "src/db/local_migrations.hpp"
#include "src/platform/net/http_client.hpp"
#include "src/platform/net/http_connections.hpp"
#include "src/platform/runtime/task_runtime.hpp"
#include "src/platform/shell.hpp"
#include "src/poller/courier.hpp"
#include "src/poller/poller_error.hpp"
#include "src/prime_rx/poll_tick.hpp"
#include "src/sqlite/migrations.hpp"
#include "tests/support/https_peer.hpp"

namespace {

namespace fs = std::filesystem;
namespace sqlite = ve::sqlite;
constexpr int kRounds = 2;
constexpr std::string_view kKey = "bench-key";

double seconds(auto run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string tracking(int n) { return "TRK" + std::to_string(100000 + n); }

void control(const std::string& origin, const std::string& path, std::string body,
             ve::platform::HttpConnections* connections) {
  ve::platform::HttpRequest request{.method = "POST", .url = origin + path, .connections = connections};
  request.body = std::move(body);
  auto answer = ve::platform::send_http_request(request);
  if (!answer || answer->status >= 300) throw std::runtime_error("the courier peer refused " + path);
}

// Requests the peer saw since the last call.
std::size_t requests_seen(const std::string& origin) {
  auto answer = ve::platform::send_http_request({.url = origin + "/__log"});
  if (!answer) throw std::runtime_error("the courier peer's log: " + answer.error());
  return nlohmann::json::parse(answer->body).size();
}

struct Figures {
  double pass = 1e300, curl = 1e300;
};

Figures measure(ve::platform::App& app, const fs::path& work, const std::string& origin, const fs::path& bundle,
                int orders) {
  setenv("SSL_CERT_FILE", bundle.c_str(), 1);
  const fs::path data = work / ("db-" + std::to_string(orders));
  fs::create_directories(data);
  auto db = sqlite::Connection::open(data / ve::db::local_database_file, sqlite::Access::ReadWriteCreate);
  if (!db || !ve::sqlite::migrate(*db, ve::db::local_database_migrations())) throw std::runtime_error("no database");
  std::string rows = "BEGIN;";
  for (int n = 0; n < orders; ++n)
    rows += "INSERT INTO prime (order_id, tracking_number, status) VALUES ('P" + std::to_string(n) + "', '" +
            tracking(n) + "', 1);";
  if (!db->execute(rows + "COMMIT;")) throw std::runtime_error("could not fill the database");

  const fs::path config = work / "curl.config";
  {
    std::ofstream out(config);
    out << "silent\nshow-error\nfail\nheader = \"ApiKey: " << kKey << "\"\ncacert = \"" << bundle.string() << "\"\n";
    for (int n = 0; n < orders; ++n)
      out << "url = \"" << origin << "/api/Orders/" << tracking(n) << "\"\noutput = \"/dev/null\"\n";
  }
  const std::string curl = "curl --config '" + config.string() + "'";
  const ve::settings::CourierSettings courier{origin, std::string(kKey)};

  // The poller refuses an answer about another order, so each order gets its own.
  {
    ve::platform::HttpConnections setup;
    for (int n = 0; n < orders; ++n) {
      const nlohmann::json in_transit{{"ID", std::to_string(n)},
                                      {"TrackingNumber", tracking(n)},
                                      {"StatusCode", 1},
                                      {"StatusUpdates", nlohmann::json::array()}};
      control(origin, "/__script",
              nlohmann::json{
                  {"path", "/api/Orders/" + tracking(n)},
                  {"status", 200},
                  {"body", in_transit.dump()},
                  {"headers", nlohmann::json::array({nlohmann::json::array({"Content-Type", "application/json"})})}}
                  .dump(),
              &setup);
    }
    // A pass whose every lookup fails would still send N requests: make sure one succeeds.
    if (auto status = ve::poller::get_order_status(courier, tracking(0)); !status)
      throw std::runtime_error("the courier peer's answer is refused: " +
                               ve::poller::display_poller_error(status.error()));
  }

  Figures best;
  (void)requests_seen(origin);
  for (int round = 0; round < kRounds; ++round) {
    best.pass = std::min(best.pass, seconds([&] { ve::prime_rx::run_prime_rx_tick(app, *db, courier, work, 7); }));
    if (const auto seen = requests_seen(origin); seen != static_cast<std::size_t>(orders))
      throw std::runtime_error("the pass sent " + std::to_string(seen) + " requests");
    best.curl = std::min(best.curl, seconds([&] {
                           if (const int status = std::system(curl.c_str()); status != 0)
                             throw std::runtime_error("curl failed, status " + std::to_string(status));
                         }));
    (void)requests_seen(origin);
  }
  return best;
}

void print(const char* title, int orders, const Figures& f) {
  std::printf("%s, %d orders:\n", title, orders);
  std::printf("  poll pass:          %7.3f s  %8.0f orders/s\n", f.pass, orders / f.pass);
  std::printf("  curl, one connection: %5.3f s  %8.0f orders/s; the pass takes %.2fx\n", f.curl, orders / f.curl,
              f.pass / f.curl);
}

}  // namespace

int main() {
  char pattern[] = "/tmp/ve-poll-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path work = pattern;
  try {
    setenv("XDG_DATA_HOME", (work / "home").c_str(), 1);
    const ve::testing::TestCertificates certificates(work, "localhost");
    ve::testing::HttpsPeer peer(certificates.server_cert, certificates.server_key, "courier_server.py");
    const std::string origin = "https://localhost:" + std::to_string(peer.port());

    const fs::path with_system = work / "system-and-test.pem";
    {
      std::ofstream out(with_system, std::ios::binary);
      out << std::ifstream("/etc/ssl/certs/ca-certificates.crt", std::ios::binary).rdbuf()
          << std::ifstream(certificates.ca, std::ios::binary).rdbuf();
    }
    const ve::config::AssetTable assets{};
    const auto config = ve::config::build_app_configuration(assets);
    ve::platform::TaskRuntime tasks(1);
    auto app = std::make_shared<ve::platform::App>(config, std::map<std::type_index, std::shared_ptr<void>>{}, tasks);

    const auto test_ca = measure(*app, work, origin, certificates.ca, 10'000);
    const auto system = measure(*app, work, origin, with_system, 1'000);
    print("HTTPS, trusting the test CA", 10'000, test_ca);
    print("HTTPS, trusting the system CA bundle and the test CA", 1'000, system);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "poll_pass: %s\n", e.what());
    fs::remove_all(work);
    return 1;
  }
  fs::remove_all(work);
  return 0;
}
