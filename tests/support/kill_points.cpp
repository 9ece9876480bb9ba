/*
 * Runs a program under ptrace and stops its threads at the entry and exit of their system calls,
 * to record changes to watched paths and kill the process at a chosen one. At an entry stop the
 * call number is looked up in a table that says which arguments hold the file, and the path is
 * recovered from /proc or from the child's memory. The length of the recorded list is the change
 * counter, so appending must come before the comparison with the plan. The kill happens either at
 * that entry or, through a set of marked threads, when the same thread's call returns.
 */
#include "tests/support/kill_points.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>

extern char** environ;

namespace ve::testing {
namespace {

namespace fs = std::filesystem;
using Args = decltype(__ptrace_syscall_info{}.entry.args);

// A descriptor is turned into a path through its /proc link; path arguments are addresses in the
// child and have to be read from its memory.
enum class Target { descriptor, path, two_paths };

struct CallShape {
  long nr;
  const char* name;
  Target target;
  int path_arg;        // first path (or the descriptor) among the arguments
  int dir_arg;         // its folder descriptor, -1 for the current folder
  int flags_arg = -1;  // open flags; the call counts only with O_CREAT or O_TRUNC
};

// Where each changing call keeps its file.
constexpr CallShape kCalls[] = {
    {SYS_write, "write", Target::descriptor, 0, -1},
    {SYS_pwrite64, "pwrite64", Target::descriptor, 0, -1},
    {SYS_writev, "writev", Target::descriptor, 0, -1},
    {SYS_pwritev, "pwritev", Target::descriptor, 0, -1},
    {SYS_pwritev2, "pwritev2", Target::descriptor, 0, -1},
    {SYS_ftruncate, "ftruncate", Target::descriptor, 0, -1},
    {SYS_fallocate, "fallocate", Target::descriptor, 0, -1},
    {SYS_fsync, "fsync", Target::descriptor, 0, -1},
    {SYS_fdatasync, "fdatasync", Target::descriptor, 0, -1},
    {SYS_open, "open", Target::path, 0, -1, 1},
    {SYS_openat, "openat", Target::path, 1, 0, 2},
    {SYS_creat, "creat", Target::path, 0, -1},
    {SYS_unlink, "unlink", Target::path, 0, -1},
    {SYS_unlinkat, "unlinkat", Target::path, 1, 0},
    {SYS_mkdir, "mkdir", Target::path, 0, -1},
    {SYS_mkdirat, "mkdirat", Target::path, 1, 0},
    {SYS_rmdir, "rmdir", Target::path, 0, -1},
    {SYS_rename, "rename", Target::two_paths, 0, -1},
    {SYS_link, "link", Target::two_paths, 0, -1},
    {SYS_renameat, "renameat", Target::two_paths, 1, 0},
    {SYS_renameat2, "renameat2", Target::two_paths, 1, 0},
    {SYS_linkat, "linkat", Target::two_paths, 1, 0},
};

// Returns an empty path when the link cannot be read, which change_of then skips. The kernel
// appends " (deleted)" to the link of an unlinked file; cutting it off keeps writes to such a file
// counted under its old path.
std::string link_target(const std::string& link) {
  char buffer[4096];
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  if (n <= 0) return {};
  std::string target(buffer, static_cast<std::size_t>(n));
  constexpr std::string_view kDeleted = " (deleted)";
  if (target.ends_with(kDeleted)) target.resize(target.size() - kDeleted.size());
  return target;
}

// Copies a NUL-terminated string out of the child in pieces of up to 256 bytes. It ends at the
// NUL, at a failed read or once 4096 bytes are held, and returns what it has by then, possibly
// nothing.
std::string child_string(pid_t tid, std::uint64_t address) {
  std::string text;
  char chunk[256];
  while (text.size() < 4096) {
    iovec local{chunk, sizeof chunk};
    iovec remote{reinterpret_cast<void*>(address + text.size()), sizeof chunk};
    const ssize_t n = ::process_vm_readv(tid, &local, 1, &remote, 1, 0);
    if (n <= 0) break;
    const char* end = std::find(chunk, chunk + n, '\0');
    text.append(chunk, static_cast<std::size_t>(end - chunk));
    if (end != chunk + n) break;
  }
  return text;
}

// Makes a path argument absolute the way the kernel would choose its base: with descriptor 5 as
// folder, "a/../f" is joined to the target of /proc/<tid>/fd/5 and becomes "<folder>/f".
// Normalizing is purely lexical, so it also works for files that do not exist yet. The cast to int
// drops the register's upper half, so that AT_FDCWD compares equal.
fs::path child_path(pid_t tid, const Args& args, int path_arg, int dir_arg) {
  const fs::path given = child_string(tid, args[path_arg]);
  if (given.is_absolute()) return given.lexically_normal();
  const auto dir = dir_arg < 0 ? static_cast<int>(AT_FDCWD) : static_cast<int>(args[dir_arg]);
  const std::string base = "/proc/" + std::to_string(tid) + (dir == AT_FDCWD ? "/cwd" : "/fd/" + std::to_string(dir));
  return (fs::path(link_target(base)) / given).lexically_normal();
}

// Compares whole path components, not characters: /t/watched covers itself and /t/watched/f, but
// not /t/watched2.
bool inside(const fs::path& path, const std::vector<fs::path>& watched) {
  return std::any_of(watched.begin(), watched.end(), [&](const fs::path& w) {
    const auto [w_end, _] = std::mismatch(w.begin(), w.end(), path.begin(), path.end());
    return w_end == w.end();
  });
}

// The change a call stopped at entry is about to make, when it touches a watched path.
std::optional<FileChange> change_of(pid_t tid, const __ptrace_syscall_info& info,
                                    const std::vector<fs::path>& watched) {
  const auto& args = info.entry.args;
  const auto* shape = std::find_if(std::begin(kCalls), std::end(kCalls),
                                   [&](const CallShape& c) { return c.nr == static_cast<long>(info.entry.nr); });
  if (shape == std::end(kCalls)) return std::nullopt;
  // Opens with O_CREAT count even if the file already exists, as a shell's ">>" does; a plain open
  // for reading does not.
  if (shape->flags_arg >= 0 && !(args[shape->flags_arg] & (O_CREAT | O_TRUNC))) return std::nullopt;
  std::vector<fs::path> paths;
  if (shape->target == Target::descriptor) {
    paths.push_back(link_target("/proc/" + std::to_string(tid) + "/fd/" + std::to_string(args[0])));
  } else {
    paths.push_back(child_path(tid, args, shape->path_arg, shape->dir_arg));
    // The second path follows the first directly, or after its own folder descriptor: rename has
    // paths at 0 and 1, while renameat has them at 1 and 3 with the second folder at 2.
    if (shape->target == Target::two_paths)
      paths.push_back(child_path(tid, args, shape->path_arg + 1 + (shape->dir_arg >= 0),
                                 shape->dir_arg < 0 ? -1 : shape->path_arg + 1));
  }
  // One call yields at most one change, even if both paths of a rename are watched; the source is
  // tested first and is then the path reported.
  for (const fs::path& path : paths)
    if (!path.empty() && inside(path, watched)) return FileChange{shape->name, path};
  return std::nullopt;
}

// Lets only `bytes` of the write the thread is entering reach the file.
void shorten_write(pid_t tid, std::uint64_t bytes) {
  // Works only at the entry stop, before the kernel has used the argument registers. The child
  // also sees the smaller count as the call's result.
  user_regs_struct regs{};
  if (::ptrace(PTRACE_GETREGS, tid, nullptr, &regs) != 0) return;
  regs.rdx = bytes;  // the count of write and pwrite64
  ::ptrace(PTRACE_SETREGS, tid, nullptr, &regs);
}

// The pointers refer to the strings' own buffers, so `texts` must outlive the result and stay
// unmodified. The closing null is the terminator execve expects.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// Puts the extra entries first and then copies those of ours whose name is not among them.
// Checking for '=' right after the name keeps an extra "PATHS=x" from displacing our PATH.
std::vector<std::string> child_environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env(extra);
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& x) {
      return x.size() > name.size() && x.compare(0, name.size(), name) == 0 && x[name.size()] == '=';
    });
    if (!replaced) env.emplace_back(entry);
  }
  return env;
}

}  // namespace

KillRun run_with_kill(const KillPlan& plan) {
  std::vector<std::string> argv = plan.argv;
  std::vector<std::string> env = child_environment(plan.environment);
  std::vector<fs::path> watched;
  // The /proc links show paths with symlinks resolved, so the watched ones are resolved too; the
  // weak form accepts paths that do not exist yet.
  for (const fs::path& w : plan.watched) watched.push_back(fs::weakly_canonical(w));
  // Built before the fork, so the child need not allocate memory between fork and execve.
  const std::vector<char*> argv_p = pointers(argv);
  const std::vector<char*> env_p = pointers(env);

  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::setpgid(0, 0);  // so that the tracer waits for this child's threads only
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::raise(SIGSTOP);
    ::execve(argv_p[0], argv_p.data(), env_p.data());
    ::_exit(127);
  }
  // The first wait collects the child's own SIGSTOP; tracing options can only be set while it is
  // stopped, and here that is still before execve.
  int status = 0;
  ::waitpid(child, &status, 0);
  ::setpgid(child, child);
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
           PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
  ::ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);

  KillRun run;
  // Threads whose chosen call must finish first; kept by thread so that another thread's return
  // does not trigger the kill.
  std::set<pid_t> kill_on_return;
  // SIGKILL ends all threads of the child, but the loop goes on to collect their exits. Setting
  // `killed` stops further changes from being recorded.
  const auto kill_child = [&] {
    ::kill(child, SIGKILL);
    run.killed = true;
  };
  for (;;) {
    const pid_t tid = ::waitpid(-child, &status, __WALL);
    if (tid < 0 && errno == EINTR) continue;
    if (tid < 0) break;  // every thread of the child is gone
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      // Only the main thread's normal exit sets the code; a child ended by a signal leaves it at
      // -1.
      if (tid == child && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
      continue;
    }
    const int signal = WSTOPSIG(status);
    int pass_on = 0;
    // PTRACE_O_TRACESYSGOOD sets the 0x80 bit, which tells system call stops from ordinary
    // SIGTRAPs.
    if (signal == (SIGTRAP | 0x80) && !run.killed) {
      __ptrace_syscall_info info{};
      ::ptrace(PTRACE_GET_SYSCALL_INFO, tid, sizeof info, &info);
      if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
        if (auto change = change_of(tid, info, watched)) {
          run.changes.push_back(std::move(*change));
          // The list holds at least one change here, so a plan with change 0 never matches.
          if (run.changes.size() == plan.point.change) {
            const bool write = info.entry.nr == SYS_write || info.entry.nr == SYS_pwrite64;
            // A share between 0 and 1 applies to write and pwrite64 only; for a rename, 0.5 kills
            // at entry just like 0. The byte count is rounded down: 0.34 of 3 bytes is 1.02, so 1
            // byte lands.
            if (plan.point.landed >= 1 || (write && plan.point.landed > 0)) {
              if (plan.point.landed < 1)
                shorten_write(tid,
                              static_cast<std::uint64_t>(static_cast<double>(info.entry.args[2]) * plan.point.landed));
              kill_on_return.insert(tid);
            } else {
              // The thread is still stopped before the call runs, so nothing of it takes effect.
              kill_child();
            }
          }
        }
      } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && kill_on_return.contains(tid)) {
        kill_child();
      }
    } else if (signal != SIGSTOP && signal != SIGTRAP && signal != (SIGTRAP | 0x80)) {
      pass_on = signal;  // the child's own signals (new threads and events stop with SIGSTOP/SIGTRAP)
    }
    ::ptrace(PTRACE_SYSCALL, tid, nullptr, pass_on);
  }
  return run;
}

}  // namespace ve::testing
