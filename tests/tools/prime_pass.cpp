// prime_pass COURIER_ORIGIN EXPORT_FOLDER: one PrimeRx pass, as the poll loop runs
// it, over the order database of the profile in XDG_DATA_HOME, with the courier at
// COURIER_ORIGIN; exits 0 when the pass has ended. Not shipped: tests kill it
// part-way to see what the next pass makes of what it left.
#include <cstdio>
#include <memory>

#include "src/db/local_database.hpp"
#include "src/poller/poll_loop.hpp"
#include "src/prime_rx/poll_tick.hpp"
#include "tests/support/fake_desktop.hpp"

int main(int argc, char** argv) {
  using namespace ve;
  if (argc != 3) {
    std::fputs("usage: prime_pass COURIER_ORIGIN EXPORT_FOLDER\n", stderr);
    return 2;
  }
  testing::FakeApp fake({testing::FakeApp::managed(std::make_shared<poller::PollerState>())});
  auto pool = db::open_database(db::get_database_url(*fake.app));
  if (!pool) {
    std::fprintf(stderr, "prime_pass: %s\n", pool.error().message.c_str());
    return 1;
  }
  const auto pass = poller::lock_pass(*fake.app, "PrimeRX");
  prime_rx::run_prime_rx_tick(*fake.app, *pool, {argv[1], "key-1"}, argv[2], 7);
  return 0;
}
