/*
 * Answers two page calls with build-time constants and reads no arguments; a vendor key of the
 * wrong length stops the build.
 */
#include "src/lib/commands/constant_commands.hpp"

#include "build_settings.hpp"

namespace ve::lib::commands {

static_assert(build::pioneer_vendor_key.size() == 10, "the PioneerRx vendor key has 10 characters");

ve::commands::CommandResult is_dev_mode(const ve::commands::ArgReader&) { return false; }

ve::commands::CommandResult get_pioneer_vendor_key(const ve::commands::ArgReader&) {
  return std::string(build::pioneer_vendor_key);
}

}  // namespace ve::lib::commands
