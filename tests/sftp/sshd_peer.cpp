/*
 * Creates a throwaway system account and runs an OpenSSH server on a loopback port that admits
 * only that account. Short-lived tools are started and waited for in one step, while the server is
 * started, watched through its log until it listens, and ended later by signal. The port is chosen
 * once and kept over restarts, whereas each launch makes a new host key and writes the
 * configuration again. The peer keeps a reference to the user, so the user must outlive it.
 */
#include "tests/sftp/sshd_peer.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <vector>

#include "tests/support/startup_wait.hpp"

namespace ve::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSshd = "/usr/sbin/sshd";  // sshd re-executes itself: an absolute path is required

// What to start and how. With an empty output path the child keeps the caller's standard output
// and error.
struct Child {
  std::vector<std::string> argv;
  std::string input;       // written to its standard input
  fs::path output;         // its standard error and output, when set
  bool own_group = false;  // a process group of its own, stopped as one
  std::optional<std::uint64_t> file_size_limit;
};

// Starts `child`; the caller waits for it.
std::expected<pid_t, std::string> spawn(const Child& child, int* input_fd) {
  // Built before fork, so the child need not allocate memory. The pointers lead into child.argv,
  // and execv needs the closing null.
  std::vector<char*> argv;
  for (const auto& a : child.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipe_fds[2] = {-1, -1};
  // dup2 clears close-on-exec on the copy that becomes standard input, while both original ends
  // vanish at exec. If the child kept the write end, it would never see the end of its input.
  if (input_fd && pipe2(pipe_fds, O_CLOEXEC) != 0) return std::unexpected(std::string("pipe failed"));
  // Appending keeps the log of earlier launches when the server is restarted.
  int out = child.output.empty() ? -1 : ::open(child.output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  pid_t pid = fork();
  if (pid < 0) return std::unexpected(std::string("fork failed"));
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    if (child.own_group) setpgid(0, 0);
    if (input_fd) dup2(pipe_fds[0], STDIN_FILENO);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
    }
    // An ignored signal stays ignored across exec, so the setting reaches the server.
    if (child.file_size_limit) {
      rlimit limit{*child.file_size_limit, *child.file_size_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing the server
    }
    umask(022);
    execv(argv[0], argv.data());
    // _exit skips the exit handlers and buffered output copied from the parent. The code 127 lets
    // run() report a tool that could not be executed.
    _exit(127);
  }
  if (out >= 0) ::close(out);
  if (input_fd) {
    ::close(pipe_fds[0]);
    *input_fd = pipe_fds[1];
  }
  return pid;
}

// Runs a tool to its end; the error says which tool failed.
std::expected<void, std::string> run(const Child& child) {
  int input = -1;
  auto pid = spawn(child, child.input.empty() ? nullptr : &input);
  if (!pid) return std::unexpected(pid.error());
  if (input >= 0) {
    [[maybe_unused]] ssize_t n = ::write(input, child.input.data(), child.input.size());
    ::close(input);
  }
  // The write end is closed before this wait: a tool that reads to the end of its input would
  // otherwise never finish.
  int status = 0;
  waitpid(*pid, &status, 0);
  // A death by signal counts as failure too. The message holds the raw wait status, so exit code 1
  // shows as 256.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::unexpected(child.argv[0] + " failed with status " + std::to_string(status));
  return {};
}

// The alphabet leaves out look-alikes such as l, I, O, 0 and 1. It also has no colon or newline,
// which would break the name:password line for chpasswd.
std::string random_text(std::size_t length) {
  constexpr std::string_view chars = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, chars.size() - 1);
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += chars[pick(device)];
  return text;
}

}  // namespace

// sshd cannot be given port 0.
std::expected<std::uint16_t, std::string> unused_port() {
  // Binds with port 0 so that the kernel picks a free port, reads the number back and closes the
  // socket. The port is not reserved after that.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) ::close(fd);
    return std::unexpected(std::string("no free port"));
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

std::optional<std::string> sshd_unavailable() {
  if (geteuid() != 0) return "the sshd peer needs root";
  for (const char* tool : {"/usr/sbin/sshd", "/usr/bin/ssh-keygen", "/usr/sbin/useradd", "/usr/sbin/chpasswd"})
    if (access(tool, X_OK) != 0) return std::string(tool) + " is missing";
  return std::nullopt;
}

std::expected<std::unique_ptr<TestUser>, std::string> TestUser::create() {
  std::unique_ptr<TestUser> user(new TestUser());
  static std::atomic<int> made{0};
  // Process id and counter make the name unique among running test processes and within one:
  // process 4321 gets vesftp4321n1 first. It is set before useradd runs because the destructor
  // removes the user by this name.
  user->name = "vesftp" + std::to_string(getpid()) + "n" + std::to_string(++made);
  user->password = "pw-" + random_text(20);
  if (auto added = run({{"/usr/sbin/useradd", "--create-home", "--shell", "/usr/sbin/nologin", user->name}}); !added)
    return std::unexpected(added.error());
  // Removed by the destructor from here on, even when a later step fails.
  const passwd* entry = getpwnam(user->name.c_str());
  if (!entry) return std::unexpected("no passwd entry for " + user->name);
  // getpwnam returns storage that a later lookup may overwrite, so the values are copied out here.
  user->home = entry->pw_dir;
  user->uid = entry->pw_uid;
  user->gid = entry->pw_gid;
  // useradd leaves the password locked.
  if (auto set = run({{"/usr/sbin/chpasswd"}, user->name + ":" + user->password + "\n"}); !set)
    return std::unexpected(set.error());
  return user;
}

// The result is dropped, as a destructor has nobody to report to; --force removes the user even
// while still logged in.
TestUser::~TestUser() { (void)run({{"/usr/sbin/userdel", "--force", "--remove", name}, "", "/dev/null"}); }

std::expected<std::unique_ptr<SshdPeer>, std::string> SshdPeer::start(const TestUser& user, SshdOptions options) {
  std::unique_ptr<SshdPeer> peer(new SshdPeer(user, options));
  auto port = unused_port();
  if (!port) return std::unexpected(port.error());
  peer->port_ = *port;
  // The privilege-separation folder lives on a tmpfs; sshd refuses to start without it.
  std::error_code ec;
  fs::create_directories("/run/sshd", ec);
  fs::permissions("/run/sshd", fs::perms(0755), ec);
  if (auto launched = peer->launch(); !launched) return std::unexpected(launched.error());
  return peer;
}

SshdPeer::~SshdPeer() { stop(); }

// stop() returns only after the old server has exited, so launch() can bind the same port again.
std::expected<void, std::string> SshdPeer::restart_with_new_host_key() {
  stop();
  return launch();
}

std::expected<void, std::string> SshdPeer::launch() {
  const fs::path dir = folder_.path();
  // The counter gives each key a new file name; ssh-keygen would ask before overwriting an
  // existing one.
  const fs::path key = key_ = dir / ("host_ed25519_" + std::to_string(++generation_));
  if (auto made =
          run({{"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "test-host", "-f", key.string()}});
      !made)
    return std::unexpected(made.error());
  std::string config = "ListenAddress 127.0.0.1\nPort " + std::to_string(port_) + "\nHostKey " + key.string() +
                       "\nPidFile " + (dir / "sshd.pid").string() +
                       "\nUsePAM no\nPasswordAuthentication yes\nKbdInteractiveAuthentication no\n"
                       "PubkeyAuthentication no\nPermitRootLogin no\nAllowUsers " +
                       user_.name + "\nUseDNS no\nAllowTcpForwarding no\nX11Forwarding no\n";
  // internal-sftp runs inside sshd, so the account's nologin shell does not get in the way.
  // Without these lines the server knows no SFTP subsystem.
  if (options_.sftp) config += "Subsystem sftp internal-sftp\nForceCommand internal-sftp\n";
  write_text(dir / "sshd_config", config);

  // The ready line reads the same at each launch because the port stays. Searching from the old
  // end of the log keeps a restart from matching the previous server's line.
  const std::size_t logged = log().size();
  // -D keeps sshd in the foreground, so the forked pid is the server itself, and -e sends its log
  // to standard error, which goes to sshd.log.
  auto pid = spawn(
      {{kSshd, "-D", "-e", "-f", (dir / "sshd_config").string()}, "", dir / "sshd.log", true, options_.file_size_limit},
      nullptr);
  if (!pid) return std::unexpected(pid.error());
  // Stored before the wait, so that the destructor also stops a server that never became ready.
  pid_ = *pid;
  const std::string ready = "Server listening on 127.0.0.1 port " + std::to_string(port_);
  const Startup startup = wait_for_startup(pid_, [&] { return log().find(ready, logged) != std::string::npos; });
  if (!startup.up) return std::unexpected(startup_failure("sshd", startup, log().substr(logged)));
  return {};
}

std::string SshdPeer::host_key_fingerprint() const {
  const fs::path out = folder_.path() / "fingerprint";
  // spawn() appends to its output file, so an old result would stay in front and be read again.
  fs::remove(out);
  if (!run({{"/usr/bin/ssh-keygen", "-l", "-f", key_.string() + ".pub"}, "", out})) return "";
  const std::string line = read_text(out);  // "256 SHA256:… test-host (ED25519)"
  // The fingerprint lies between the first two spaces: after "256" the first space is at 3, so it
  // starts at 4.
  const auto start = line.find(' ') + 1;
  return line.substr(start, line.find(' ', start) - start);
}

void SshdPeer::stop() {
  // Also guards the kill below: negating the idle value -1 would address process 1. It makes a
  // second stop() harmless, as when the destructor follows a failed restart.
  if (pid_ <= 0) return;
  kill(-pid_, SIGTERM);  // the server's group; its sessions end when their clients close
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace ve::testing
