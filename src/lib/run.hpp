#pragma once

namespace ve::lib {

// Assembles the shell and runs it; returns only through a fatal start-up error
// (exit status 101) or when the application exits.
[[noreturn]] void run();

}  // namespace ve::lib
