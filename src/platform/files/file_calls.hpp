// The operating system's file calls behind the file helpers, in one small table so
// a test can give a helper a full disk or a failing rename without a real one.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

namespace ve::platform {

struct FileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* buffer, size_t size);
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*fstat)(int fd, struct stat* info);
  int (*ftruncate)(int fd, off_t size);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
  int (*set_lease)(int fd, int lease);  // fcntl F_SETLEASE
};

// The table in use: the system's own calls unless a test replaced some.
const FileCalls& file_calls();

// Puts `calls` in place until it goes out of scope; for tests, one at a time.
class ReplacedFileCalls {
 public:
  explicit ReplacedFileCalls(const FileCalls& calls);
  ReplacedFileCalls(const ReplacedFileCalls&) = delete;
  ReplacedFileCalls& operator=(const ReplacedFileCalls&) = delete;
  ~ReplacedFileCalls();

 private:
  FileCalls previous_;
};

}  // namespace ve::platform
