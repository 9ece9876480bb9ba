/*
 * Keeps one process-wide table of system calls, which ReplacedFileCalls swaps and later restores.
 */
#include "src/platform/files/file_calls.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace ve::platform {
namespace {

// open and fcntl take variable arguments, so these wrappers give them the fixed signatures the
// table needs.
int open_file(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int set_lease(int fd, int lease) { return ::fcntl(fd, F_SETLEASE, lease); }

FileCalls& table() {
  static FileCalls calls{open_file, ::read,  ::write,  ::fstat,  ::ftruncate,
                         ::fsync,   ::close, ::rename, ::unlink, set_lease};
  return calls;
}

}  // namespace

const FileCalls& file_calls() { return table(); }

// The old table is copied before the overwrite. Nested replacements must end in reverse order, and
// the swap takes no lock.
ReplacedFileCalls::ReplacedFileCalls(const FileCalls& calls) : previous_(table()) { table() = calls; }

ReplacedFileCalls::~ReplacedFileCalls() { table() = previous_; }

}  // namespace ve::platform
