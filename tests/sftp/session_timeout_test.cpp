// A server that stops answering after the login: the session's calls give up after
// the time-out instead of holding a runtime thread, and later ones fail at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "src/sftp/sftp_channel.hpp"
#include "tests/sftp/sshd_peer.hpp"
#include "tests/support/startup_wait.hpp"

namespace ve::sftp {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The server's processes that run as the test user: the ones serving its session.
std::vector<pid_t> processes_of(uid_t uid) {
  std::vector<pid_t> pids;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream status(entry.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("Uid:")) {
        if (std::stoul(line.substr(4)) == uid) pids.push_back(std::stoi(name));
        break;
      }
  }
  return pids;
}

TEST(SessionTimeOut, ASilentSessionFailsAfterTheTimeOutAndThenAtOnce) {
  if (auto why = testing::sshd_unavailable()) GTEST_SKIP() << *why;
  auto user = testing::TestUser::create();
  ASSERT_TRUE(user) << user.error();
  auto peer = testing::SshdPeer::start(**user);
  ASSERT_TRUE(peer) << peer.error();
  testing::TempFolder tmp;
  auto session = open_ssh_session({"127.0.0.1", (*peer)->port(), (*user)->name, (*user)->password},
                                  {tmp.path() / "known_hosts", 2s});
  ASSERT_TRUE(session) << nlohmann::ordered_json(session.error()).dump();

  // The server forks the user's process once it has answered the login.
  std::vector<pid_t> serving;
  ASSERT_TRUE(testing::wait_until([&] { return !(serving = processes_of((*user)->uid)).empty(); }));
  for (pid_t pid : serving) kill(pid, SIGSTOP);
  auto start = std::chrono::steady_clock::now();
  auto channel = SftpChannel::open(*session);
  const auto first_took = std::chrono::steady_clock::now() - start;
  start = std::chrono::steady_clock::now();
  auto again = SftpChannel::open(*session);
  const auto again_took = std::chrono::steady_clock::now() - start;
  for (pid_t pid : serving) kill(pid, SIGCONT);

  ASSERT_FALSE(channel);
  EXPECT_EQ(channel.error().code, -9) << channel.error().text();
  EXPECT_GE(first_took, 1900ms);
  EXPECT_LT(first_took, 10s);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), channel.error());
  EXPECT_LT(again_took, 100ms);
}

}  // namespace
}  // namespace ve::sftp
