// Kills a real child process at a chosen change to the files it works on, so a
// test can check what a crash at exactly that moment leaves behind.
//
// The child runs under ptrace. Every system call that changes a watched path is
// a change, counted from 1 in the order the child makes them: write, pwrite64,
// writev, pwritev, ftruncate, fallocate, fsync and fdatasync on a descriptor of a
// watched file, and open/openat/creat with O_CREAT or O_TRUNC, rename, link,
// unlink, mkdir, rmdir on a watched path. A path is watched when it is one of
// `watched` or lies inside one of them (so a folder covers import.csv, its
// archive, a database and its -journal/-wal). No timing is involved: the child
// is stopped at the call itself.
//
// Use:
//   KillPlan plan{{program, args...}, {folder}, {}};
//   auto all = run_with_kill(plan);              // point.change 0: never killed,
//                                                // all.changes lists every change
//   plan.point = {7, 0.5};                       // kill in change 7, half its bytes written
//   auto cut = run_with_kill(plan);              // cut.killed, cut.changes (1..7)
//
// `landed` says how much of change N takes effect before the SIGKILL: 0 kills
// the child on entry to the call (nothing of it happens), 1 after the call has
// returned, and a share in between lets that share of a write's bytes reach the
// file first, as a kill or a power cut in the middle of a large write would.
// Calls other than write and pwrite64 either happen whole (landed 1) or not.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace ve::testing {

struct KillPoint {
  std::size_t change = 0;  // 1-based; 0 never kills
  double landed = 0;
};

struct KillPlan {
  std::vector<std::string> argv;  // argv[0] is the program's path
  std::vector<std::filesystem::path> watched;
  std::vector<std::string> environment;  // "NAME=value", set on top of ours
  KillPoint point;
};

struct FileChange {
  std::string call;  // "pwrite64", "rename", ...
  std::filesystem::path path;
};

struct KillRun {
  bool killed = false;
  int exit_code = -1;               // the child's exit status when it was not killed
  std::vector<FileChange> changes;  // the changes the child made or began, in order
};

KillRun run_with_kill(const KillPlan& plan);

}  // namespace ve::testing
