/*
 * Starts real daemons as child processes and waits until they are usable. The private bus comes
 * first: its address is read from the daemon's output, put into the environment and then used for
 * GIO's shared session connection. The keyring daemon inherits that address, so it can only start
 * after the bus, and it counts as ready once its name has an owner there. Both keep their pid in
 * the object that stops them, so an early return also ends a child already started.
 */
#include "tests/platform/desktop/session_bus_peers.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tests/support/startup_wait.hpp"

extern char** environ;

namespace ve::testing {
namespace {

namespace fs = std::filesystem;

// Found from the source path at compile time, three folders up from this file, so the tests need
// the source tree at run time.
const fs::path kBusConfig =
    fs::path(__FILE__).parent_path().parent_path().parent_path() / "dbus" / "session-noactivation.conf";

struct Child {
  pid_t pid = -1;
  int stdin_fd = -1;   // write end, when asked for
  int stdout_fd = -1;  // read end, when asked for
};

// Starts a program with extra environment entries. The child dies with this
// process, so a crashed test leaves no daemon behind.
std::expected<Child, std::string> spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env,
                                        bool pipe_stdin, bool pipe_stdout, const fs::path& log_file) {
  // The extra entries go in first, and an inherited entry is copied only if none of them sets the
  // same variable.
  std::vector<std::string> env(extra_env);
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    // The key keeps its "=", so an extra "HOME=/x" replaces "HOME=..." but not "HOMEPAGE=...".
    const std::string key = entry.substr(0, entry.find('=') + 1);
    bool overridden = false;
    for (const auto& x : extra_env) overridden = overridden || x.starts_with(key);
    if (!overridden) env.push_back(entry);
  }
  // These arrays point into the strings of `argv` and `env`, which must not change until `execve`.
  // They are built before the fork so that the child does not have to allocate memory.
  std::vector<char*> cargv, cenv;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  for (const auto& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
  cenv.push_back(nullptr);

  int in[2] = {-1, -1}, out[2] = {-1, -1};
  // Close-on-exec keeps the pipe ends out of the started program. `dup2` clears that flag on its
  // copy, so descriptors 0, 1 and 2 do survive.
  if (pipe_stdin && pipe2(in, O_CLOEXEC) != 0) return std::unexpected(std::string("pipe failed"));
  if (pipe_stdout && pipe2(out, O_CLOEXEC) != 0) return std::unexpected(std::string("pipe failed"));
  const int log = ::open(log_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // Taken before the fork so the child can tell whether its parent is still the same process.
  const pid_t parent = getpid();

  const pid_t pid = fork();
  if (pid < 0) return std::unexpected(std::string("fork failed"));
  if (pid == 0) {
    // The death signal covers a parent that dies after this call. If it died between the fork and
    // here, no signal would come, so the changed parent pid is checked as well.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    dup2(pipe_stdin ? in[0] : devnull, 0);
    dup2(pipe_stdout ? out[1] : log, 1);
    dup2(log, 2);
    execve(cargv[0], cargv.data(), cenv.data());
    // Reached when `execve` fails. `_exit` skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  ::close(log);
  ::close(devnull);
  Child child{pid};
  if (pipe_stdin) {
    ::close(in[0]);
    child.stdin_fd = in[1];
  }
  // The parent has to give up its copy of the write end, or reading would never reach end of file
  // after the child exits.
  if (pipe_stdout) {
    ::close(out[1]);
    child.stdout_fd = out[0];
  }
  return child;
}

// The guard matters because `kill` with -1 or 0 signals whole sets of processes. Waiting
// afterwards reaps the child and ensures it has gone before the caller continues.
void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// For "unix:path=/tmp/bus,guid=ab12" this gives "ab12". Without a comma after the guid, `find`
// returns npos and the huge count is clamped by `substr` to the end of the string.
std::string guid_of(const std::string& address) {
  const auto at = address.find("guid=");
  return at == std::string::npos ? "" : address.substr(at + 5, address.find(',', at) - at - 5);
}

}  // namespace

std::expected<PrivateSessionBus*, std::string> PrivateSessionBus::shared() {
  static std::unique_ptr<PrivateSessionBus> bus;
  // A failed start is remembered, so later callers get the same reason at once instead of waiting
  // through another attempt.
  static std::string failure;
  if (bus) return bus.get();
  if (!failure.empty()) return std::unexpected(failure);

  std::unique_ptr<PrivateSessionBus> b(new PrivateSessionBus);
  auto child = spawn({"/usr/bin/dbus-daemon", "--config-file=" + kBusConfig.string(), "--nofork",
                      "--address=unix:path=" + (b->folder_.path() / "bus").string(), "--print-address"},
                     {}, false, true, b->folder_.path() / "dbus-daemon.log");
  if (!child) return std::unexpected(failure = child.error());
  // Stored at once, so that each return below stops the daemon when `b` is destroyed.
  b->pid_ = child->pid;
  std::string printed;  // its address, on a line of its own
  const Startup startup = wait_for_startup(b->pid_, [&] { return first_line_came(child->stdout_fd, printed); });
  ::close(child->stdout_fd);
  if (!startup.up)
    return std::unexpected(
        failure = startup_failure("dbus-daemon", startup, printed + read_text(b->folder_.path() / "dbus-daemon.log")));
  b->address_ = printed.substr(0, printed.find('\n'));

  // Must precede `g_bus_get_sync`: GIO keeps one shared session connection per process and looks
  // up the address when it makes it.
  setenv("DBUS_SESSION_BUS_ADDRESS", b->address_.c_str(), 1);
  GError* error = nullptr;
  GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!connection) {
    failure = std::string("cannot connect to the private bus: ") + error->message;
    g_error_free(error);
    return std::unexpected(failure);
  }
  // If something connected earlier, GIO hands back that older connection whatever the variable now
  // says. Comparing the two guids exposes this.
  if (guid_of(b->address_) != g_dbus_connection_get_guid(connection))
    return std::unexpected(failure = "this process was already connected to another session bus");
  // The process's connection outlives the bus at exit; it must not end the process then.
  g_dbus_connection_set_exit_on_close(connection, FALSE);
  bus = std::move(b);
  return bus.get();
}

PrivateSessionBus::~PrivateSessionBus() { stop(pid_); }

// Asks the bus itself through the process's shared connection, waiting at most 1000 ms. A failed
// connection or call counts as no owner, which suits polling during startup.
bool PrivateSessionBus::has_owner(const std::string& name) const {
  GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!connection) return false;
  gboolean owned = FALSE;
  GVariant* reply = g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  if (reply) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  g_object_unref(connection);
  return owned;
}

std::expected<std::unique_ptr<KeyringDaemon>, std::string> KeyringDaemon::start() {
  auto bus = PrivateSessionBus::shared();
  if (!bus) return std::unexpected(bus.error());
  std::unique_ptr<KeyringDaemon> k(new KeyringDaemon);
  const fs::path root = k->folder_.path();
  for (const char* dir : {"data", "run", "home"}) fs::create_directories(root / dir);
  // A runtime folder is expected to be accessible to its owner alone, so the permissions are
  // replaced rather than added to.
  fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);

  auto child = spawn({"/usr/bin/gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
                     {"XDG_DATA_HOME=" + (root / "data").string(), "XDG_RUNTIME_DIR=" + (root / "run").string(),
                      "HOME=" + (root / "home").string()},
                     true, false, root / "keyring.log");
  if (!child) return std::unexpected(child.error());
  k->pid_ = child->pid;
  // A fresh keyring takes the password it is first given; closing the pipe ends it.
  const std::string password = "test-only-password";
  // A partial write counts as failure, since the daemon would otherwise unlock with a cut-off
  // password.
  const bool sent = ::write(child->stdin_fd, password.data(), password.size()) == static_cast<ssize_t>(password.size());
  ::close(child->stdin_fd);
  if (!sent) return std::unexpected(std::string("gnome-keyring-daemon took no password"));
  // A running process is not enough. Clients can reach the service once its well-known name is
  // owned on the bus.
  const Startup startup = wait_for_startup(k->pid_, [&] { return (*bus)->has_owner("org.freedesktop.secrets"); });
  if (!startup.up)
    return std::unexpected(
        startup_failure("gnome-keyring-daemon's Secret Service", startup, read_text(root / "keyring.log")));
  return k;
}

// The body runs before the members are destroyed, so the daemon has ended by the time its folder
// object goes.
KeyringDaemon::~KeyringDaemon() { stop(pid_); }

}  // namespace ve::testing
