// A test peer run as a child process that prints the loopback port it listens on as its
// first line; the constructor returns once the port accepts connections (a bounded
// wait, see startup_wait.hpp), and the peer is stopped by its PID. Its standard error
// goes to a file of its own, so a peer that never comes up is reported with what it said.
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/startup_wait.hpp"

namespace ve::testing {

class PeerProcess {
 public:
  // argv[0] is the program's path; argv[1] names the peer in a start-up failure.
  explicit PeerProcess(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // Unlinked at once: it lives as long as the descriptors on it.
    char errors_path[] = "/tmp/ve-peer-stderr-XXXXXX";
    errors_ = mkostemp(errors_path, O_CLOEXEC);
    if (errors_ < 0) throw std::runtime_error("cannot make a file for the peer's standard error");
    unlink(errors_path);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      dup2(errors_, STDERR_FILENO);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(out[1]);
    std::string printed;
    const Startup startup = wait_for_startup(pid_, [&] {
      if (port_ <= 0 && first_line_came(out[0], printed)) port_ = std::atoi(printed.c_str());
      return port_ > 0 && answers();
    });
    close(out[0]);
    if (!startup.up) {
      const std::string name = std::filesystem::path(argv[argv.size() > 1 ? 1 : 0]).filename();
      const std::string failure = startup_failure("the peer " + name, startup, printed + errors());
      stop();
      throw std::runtime_error(failure);
    }
  }
  ~PeerProcess() {
    stop();
    if (errors_ >= 0) close(errors_);
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  int port() const { return port_; }

 private:
  bool answers() const {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool up = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return up;
  }

  std::string errors() const {
    std::string text;
    char buffer[4096];
    off_t at = 0;
    for (ssize_t n; (n = pread(errors_, buffer, sizeof buffer, at)) > 0; at += n)
      text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }

  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  int port_ = 0;
  int errors_ = -1;
};

}  // namespace ve::testing
