// What every queue of a CUPS server prints with when a job asks for nothing else,
// as the printer list tells the page: the label is laid out for it.
#pragma once
#include <cups/cups.h>

#include <map>
#include <string>

#include "src/platform/print/print_spooler.hpp"

namespace ve::platform {

// The default resolution, paper and left margin of every queue, by queue name, asked for all
// queues in one request; none when the server cannot be asked.
std::map<std::string, PrinterDefaults> queue_defaults(http_t* http);

}  // namespace ve::platform
