#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

#include "src/lib/page_calls.hpp"
#include "tests/platform/page_services/page_call_support.hpp"

namespace ve {
namespace {

using nlohmann::json;
using testing::Answer;

std::string show(const Answer& a) { return (a.resolved ? "resolved " : "rejected ") + a.value.dump(); }

class RecordingService : public platform::PageService {
 public:
  explicit RecordingService(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  std::expected<platform::ServiceStart, std::string> initialize(platform::App&) override {
    return platform::ServiceStart::Continue;
  }
  void call(platform::App&, std::string_view command, const json& args,
            std::unique_ptr<platform::Reply> reply) override {
    calls.emplace_back(std::string(command), args);
    reply->resolve(json("done " + std::string(command)).dump());
  }
  std::vector<std::pair<std::string, json>> calls;

 private:
  std::string name_;
};

class ServiceCalls : public ::testing::Test {
 protected:
  Answer route(const std::string& name, const std::string& args) {
    auto box = std::make_shared<testing::AnswerBox>();
    lib::route_page_call(*app, name, args, std::make_unique<testing::BoxReply>(box));
    return box->wait(std::chrono::seconds(5)).value_or(Answer{false, "no answer in time"});
  }

  config::AssetTable assets{};
  config::AppConfiguration config = config::build_app_configuration(assets);
  platform::TaskRuntime tasks{1};
  RecordingService sql{"sql"}, dialog{"dialog"}, opener{"opener"};
  std::shared_ptr<platform::App> app = std::make_shared<platform::App>(
      config, std::map<std::type_index, std::shared_ptr<void>>{}, tasks,
      platform::App::PageServices{{"sql", &sql}, {"dialog", &dialog}, {"opener", &opener}});
};

TEST_F(ServiceCalls, AGrantedCallReachesItsServiceWithItsArguments) {
  Answer answer = route("plugin:sql|select", R"({"db":"sqlite:x.db","values":[1,"a"]})");
  EXPECT_TRUE(answer.resolved) << show(answer);
  EXPECT_EQ(answer.value, "done select");
  ASSERT_EQ(sql.calls.size(), 1u);
  EXPECT_EQ(sql.calls[0].first, "select");
  EXPECT_EQ(sql.calls[0].second, json::parse(R"({"db":"sqlite:x.db","values":[1,"a"]})"));
}

TEST_F(ServiceCalls, RefusesWhatTheListDoesNotGrantBeforeAnyServiceSeesIt) {
  struct Case {
    const char* key;
    std::string text;
  };
  const Case cases[] = {
      {"plugin:dialog|open", "Command plugin:dialog|open not allowed by ACL"},
      {"plugin:opener|open_path", "Command plugin:opener|open_path not allowed by ACL"},
      {"plugin:sql|drop_everything", "Command plugin:sql|drop_everything not allowed by ACL"},
      {"plugin:sql", "Command plugin:sql not allowed by ACL"},
      {"plugin:notification|notify", "plugin:notification|notify is not supported on this desktop"},
      {"plugin:menu|new", "plugin:menu|new is not supported on this desktop"},
      {"plugin:sql|select", "invalid args for command `plugin:sql|select`: the arguments are not JSON"},
  };
  for (const auto& c : cases) {
    Answer answer = route(c.key, "{not json");
    EXPECT_FALSE(answer.resolved) << c.key;
    EXPECT_EQ(answer.value, c.text) << c.key;
  }
  EXPECT_TRUE(sql.calls.empty());
  EXPECT_TRUE(dialog.calls.empty());
  EXPECT_TRUE(opener.calls.empty());
}

// WebKit's handler for the signal that suspends the UI thread returns with errno
// changed; this one does the same, sent dozens of times in each call's parse.
void errno_changing_handler(int) { errno = EINTR; }

TEST_F(ServiceCalls, WholeNumbersStayWholeWhileSignalsChangeErrnoMidParse) {
  struct sigaction action = {};
  struct sigaction before = {};
  action.sa_handler = errno_changing_handler;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR2, &action, &before), 0);
  std::string values;
  for (int i = 0; i < 14000; ++i) values += (i ? "," : "") + std::to_string(i % 256);
  const std::string args = R"({"db":"sqlite:x.db","values":[)" + values + "]}";
  std::atomic<bool> done = false;
  const pthread_t caller = pthread_self();
  std::thread sender([&] {
    while (!done) {
      pthread_kill(caller, SIGUSR2);
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  });
  for (int call = 0; call < 50; ++call) route("plugin:sql|select", args);
  done = true;
  sender.join();
  sigaction(SIGUSR2, &before, nullptr);

  ASSERT_EQ(sql.calls.size(), 50u);
  int fractions = 0;
  for (const auto& [command, received] : sql.calls)
    for (const auto& value : received["values"]) fractions += value.is_number_float() ? 1 : 0;
  EXPECT_EQ(fractions, 0);
}

}  // namespace
}  // namespace ve
