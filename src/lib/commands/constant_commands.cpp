#include "src/lib/commands/constant_commands.hpp"

#include "build_settings.hpp"

namespace ve::commands {

static_assert(build::pioneer_vendor_key.size() == 10, "the PioneerRx vendor key has 10 characters");

CommandResult is_dev_mode(const ArgReader&) { return false; }

CommandResult get_pioneer_vendor_key(const ArgReader&) { return std::string(build::pioneer_vendor_key); }

}  // namespace ve::commands
