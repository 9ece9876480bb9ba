// The "save as PDF" printer: the name under which the page asks for a label as a
// PDF file. This desktop has no such virtual printer, so unless a print queue bears
// that name, printing to it asks the user where to save the file and writes it.
#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "src/lib/printers/printers.hpp"

namespace ve::printers {

inline constexpr std::string_view kSaveAsPdfPrinter = "Microsoft Print to PDF";

// True when `printer` is the save-as-PDF printer and no queue is listed under that
// name (also when the spooler cannot be asked: a machine without one still saves).
bool saves_as_pdf_file(platform::PrintSpooler& spooler, const std::string& printer);

// "label-{date}-{time}.pdf" in local time, with "-2", "-3", … before ".pdf" when a
// file of that name is already in `folder`.
std::string label_file_name(const std::filesystem::path& folder, std::chrono::system_clock::time_point now);

// Asks where one file goes, proposing a folder and a name; nothing for a cancel.
using ChooseSavePath =
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path& folder, const std::string& name)>;

struct SaveTarget {
  ChooseSavePath choose;
  std::filesystem::path folder;  // proposed, normally the user's documents folder
  std::function<std::chrono::system_clock::time_point()> now = std::chrono::system_clock::now;
};

// One file per copy, each asked for as the virtual printer asks for each job and
// written whole or not at all; a cancelled choice skips that copy without an error.
std::expected<void, PrinterError> save_document(const PrintRequest& request, const SaveTarget& target);

}  // namespace ve::printers
