// import.csv as an import run reads and rewrites it: held against the pharmacy
// system's writers (platform/files/held_file.hpp), so a run never reads a row that is
// still being written and never rewrites the file under a writer.
//
// Without a hold (a file system or an owner that refuses leases) nobody can tell
// a finished last row from one being written, so a last row that no line break
// ends yet is left in place for a later run.
#pragma once
#include <chrono>
#include <cstddef>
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

// Far more than an export holds: a row takes a few hundred bytes and every run
// takes the rows out. A larger file is left unread, since each row read costs memory.
inline constexpr std::size_t import_file_limit = std::size_t{16} << 20;

// The held file's bytes. Refused with the read's I/O text and errno (EFBIG for a
// file over import_file_limit), or with "stream did not contain valid UTF-8".
std::expected<ImportFileText, platform::HeldFile::Refusal> read_import_text(const platform::HeldFile& file);

}  // namespace ve::prime_rx
