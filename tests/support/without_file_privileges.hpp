// For tests of what a folder that may not be written does: as root (as CI runs),
// the file permissions alone stop nothing.
#pragma once
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>
#include <type_traits>

namespace ve::testing {

// Runs `fn` on a thread of its own without the capabilities that override file
// permissions (capabilities are per thread), and returns what it returns.
template <class Fn>
std::invoke_result_t<Fn> without_file_privileges(Fn fn) {
  std::invoke_result_t<Fn> result{};
  std::thread([&] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2]{};
    if (syscall(SYS_capget, &header, caps) == 0) {
      for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        caps[cap / 32].effective &= ~(1u << (cap % 32));
      syscall(SYS_capset, &header, caps);
    }
    result = fn();
  }).join();
  return result;
}

}  // namespace ve::testing
