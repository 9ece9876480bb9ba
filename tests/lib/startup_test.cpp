#include "src/lib/startup.hpp"

#include <gtest/gtest.h>

#include "src/db/sql_server/db_instances.hpp"
#include "src/poller/poll_loop.hpp"
#include "src/prime_rx/import_refusal.hpp"
#include "src/sftp/sftp_instances.hpp"
#include "src/watcher/watcher_state.hpp"
#include "tests/support/fake_desktop.hpp"

namespace ve {
namespace {

using Strings = std::vector<std::string>;

class RecordingService : public platform::Service {
 public:
  RecordingService(std::string name, Strings& journal,
                   platform::ServiceStart outcome = platform::ServiceStart::Continue,
                   std::optional<std::string> failure = std::nullopt)
      : name_(std::move(name)), journal_(journal), outcome_(outcome), failure_(std::move(failure)) {}
  std::string_view name() const override { return name_; }
  std::expected<platform::ServiceStart, std::string> initialize(platform::App&) override {
    journal_.push_back(name_);
    if (failure_) return std::unexpected(*failure_);
    return outcome_;
  }

 private:
  std::string name_;
  Strings& journal_;
  platform::ServiceStart outcome_;
  std::optional<std::string> failure_;
};

// Every slot filled with a recorder; `tweak` changes one of them.
lib::ShellServices recording_services(Strings& journal, const std::function<void(lib::ShellServices&)>& tweak = {}) {
  auto r = [&](const char* n) { return std::make_unique<RecordingService>(n, journal); };
  lib::ShellServices s{r("log"), r("dialog"), r("updater"), r("notification"), r("single-instance"),
                       r("sql"), r("http"),   r("store"),   r("opener"),       r("keyring")};
  if (tweak) tweak(s);
  return s;
}

const Strings kServiceOrder = {"log", "dialog", "updater", "notification", "single-instance",
                               "sql", "http",   "store",   "opener",       "keyring"};

struct Started {
  Strings journal;
  platform::ShellBuilder builder;
  std::expected<std::optional<int>, std::string> outcome;
};

std::unique_ptr<Started> start(const std::function<void(lib::ShellServices&, Strings&)>& tweak = {}) {
  auto s = std::make_unique<Started>();
  auto services = recording_services(s->journal, [&](lib::ShellServices& sv) {
    if (tweak) tweak(sv, s->journal);
  });
  lib::assemble_shell(s->builder, std::move(services), {});
  testing::FakeApp f;
  s->outcome = s->builder.initialize_services(*f.app);
  return s;
}

TEST(Startup, ServicesStartInTheFixedOrder) {
  auto s = start();
  ASSERT_TRUE(s->outcome);
  EXPECT_FALSE(*s->outcome);
  EXPECT_EQ(s->journal, kServiceOrder);
}

TEST(Startup, SecondLaunchEndsAtTheGuardWithStatusZeroBeforeTheDatabase) {
  auto s = start([](lib::ShellServices& sv, Strings& journal) {
    sv.single_instance =
        std::make_unique<RecordingService>("single-instance", journal, platform::ServiceStart::ExitSuccess);
  });
  ASSERT_TRUE(s->outcome);
  EXPECT_EQ(*s->outcome, 0);
  EXPECT_EQ(s->journal, (Strings{"log", "dialog", "updater", "notification", "single-instance"}));
}

TEST(Startup, AFailingServiceStopsTheStartAndNamesItself) {
  auto s = start([](lib::ShellServices& sv, Strings& journal) {
    sv.sql = std::make_unique<RecordingService>("sql", journal, platform::ServiceStart::Continue, "migration 4 failed");
  });
  ASSERT_FALSE(s->outcome);
  EXPECT_EQ(s->outcome.error(), "service sql failed: migration 4 failed");
  EXPECT_EQ(s->journal.back(), "sql");
}

TEST(Startup, SharedStateIsRegisteredEmptyInOrder) {
  Strings journal;
  platform::ShellBuilder builder;
  lib::assemble_shell(builder, recording_services(journal), {});
  EXPECT_EQ(
      builder.state_order(),
      (std::vector<std::type_index>{typeid(db::DbInstances), typeid(sftp::SFTPInstances), typeid(watcher::WatcherState),
                                    typeid(prime_rx::ImportRefusal), typeid(poller::PollerState)}));
  auto state = builder.take_state();
  EXPECT_TRUE(static_cast<db::DbInstances*>(state.at(typeid(db::DbInstances)).get())->connections.empty());
  EXPECT_TRUE(static_cast<sftp::SFTPInstances*>(state.at(typeid(sftp::SFTPInstances)).get())->sessions.empty());
  EXPECT_FALSE(static_cast<watcher::WatcherState*>(state.at(typeid(watcher::WatcherState)).get())->stop);
  EXPECT_TRUE(builder.call_handler());
  EXPECT_EQ(builder.window_listeners().size(), 1u);
  EXPECT_TRUE(builder.setup_hook());
}

TEST(Startup, ManagingOneTypeTwiceIsRefused) {
  platform::ShellBuilder builder;
  builder.manage(std::make_shared<db::DbInstances>());
  EXPECT_THROW(builder.manage(std::make_shared<db::DbInstances>()), std::logic_error);
}

lib::BackgroundStarts recording_starts(Strings& journal, std::optional<std::string> tray_error = std::nullopt) {
  return lib::BackgroundStarts{
      .create_tray = [&journal, tray_error](platform::App&) -> std::expected<void, std::string> {
        journal.push_back("tray");
        if (tray_error) return std::unexpected(*tray_error);
        return {};
      },
      .start_worker = [&journal](platform::AppHandle) { journal.push_back("worker"); },
      .start_watcher = [&journal](platform::AppHandle) { journal.push_back("watcher"); },
  };
}

TEST(SetupApp, TrayThenWorkerThenWatcher) {
  testing::FakeApp f;
  Strings journal;
  EXPECT_TRUE(lib::setup_app(*f.app, recording_starts(journal)));
  EXPECT_EQ(journal, (Strings{"tray", "worker", "watcher"}));
}

TEST(SetupApp, ATrayFailureStopsTheStartBeforeTheBackgroundWork) {
  testing::FakeApp f;
  Strings journal;
  auto done = lib::setup_app(*f.app, recording_starts(journal, "tray host refused"));
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error(), "tray host refused");
  EXPECT_EQ(journal, Strings{"tray"});
}

}  // namespace
}  // namespace ve
