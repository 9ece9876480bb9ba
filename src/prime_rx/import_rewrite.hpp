// The rewrite of import.csv in place, such that a crash or a power cut at any
// instant leaves every row whole.
//
// The file is rewritten on its own inode, so that a writer waiting for the lease
// adds its rows to the result; but a write cut short would leave the start of
// the new content over the rest of the old, and so part of a row. So the new
// content is first made durable beside the file (a note in the archive folder),
// then written over the file's first bytes, and only then is the note removed.
// A run that finds a note writes its content again before it reads the file. The
// write covers only bytes the old file already held, which no writer touches (a
// writer only adds at the end), so doing it twice is the same as doing it once.
// Only after the note is gone may the file be cut to the new content's length.
#pragma once
#include <expected>
#include <filesystem>
#include <string>

#include "src/platform/files/held_file.hpp"

namespace ve::prime_rx {

// Puts `content` over the first `region` bytes of the held file, the rest of them
// made blank lines, and then, when `cut` is true, cuts the file to the content's
// end unless it has grown past the `read_size` bytes the run read. `content` must
// not exceed the region, nor the region `read_size`.
std::expected<void, std::string> rewrite_import_file(const platform::HeldFile& file,
                                                     const std::filesystem::path& import_path, std::string content,
                                                     std::size_t region, std::size_t read_size, bool cut);

// Completes a rewrite that a crash interrupted, if there is one; refused (busy)
// while another program holds the file. The file must not be read before this
// succeeds.
std::expected<void, platform::HeldFile::Refusal> finish_import_rewrite(const std::filesystem::path& import_path);

}  // namespace ve::prime_rx
