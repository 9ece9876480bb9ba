// import.csv as an import run reads and rewrites it: held against the pharmacy
// system's writers (platform/files/held_file.hpp), so a run never reads a row that is
// still being written and never rewrites the file under a writer.
//
// Without a hold (a file system or an owner that refuses leases) nobody can tell
// a finished last row from one being written, so a last row that no line break
// ends yet is left in place for a later run.
#pragma once
#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "src/platform/files/held_file.hpp"

namespace ve::prime_rx {

// How long a run waits for writers to close the file before it gives up.
inline constexpr std::chrono::milliseconds import_file_patience{5000};

// Said when the file stayed open elsewhere for all of import_file_patience.
inline constexpr std::string_view import_file_busy = "import.csv is in use by another program";

struct ImportFileText {
  std::string text;      // every byte of the file
  std::size_t complete;  // the rows to read are text[0, complete)
  std::string_view rows() const { return std::string_view(text).substr(0, complete); }
};

// The file held, waiting up to import_file_patience while another program has it open.
std::expected<platform::HeldFile, platform::HeldFile::Refusal> hold_import_file(const std::string& path, bool writable);

// The held file's bytes; "stream did not contain valid UTF-8" or the read's I/O text.
std::expected<ImportFileText, std::string> read_import_text(const platform::HeldFile& file);

}  // namespace ve::prime_rx
