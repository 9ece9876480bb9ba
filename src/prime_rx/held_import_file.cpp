/*
 * Opens the import file under a hold and turns its bytes into checked text. Whether the hold is a
 * lease then decides if an unended last row counts.
 */
#include "src/prime_rx/held_import_file.hpp"

#include "src/platform/os_error.hpp"
#include "src/prime_rx/import_csv.hpp"
#include "src/text/utf8.hpp"

namespace ve::prime_rx {

std::expected<platform::HeldFile, platform::HeldFile::Refusal> hold_import_file(const std::string& path,
                                                                                bool writable) {
  return platform::HeldFile::open_when_free(path, writable, import_file_patience);
}

std::expected<ImportFileText, platform::HeldFile::Refusal> read_import_text(const platform::HeldFile& file) {
  auto text = file.read_all(import_file_limit);
  if (!text)
    return std::unexpected(platform::HeldFile::Refusal{false, platform::os_error_text(text.error()), text.error()});
  if (!text::is_utf8(*text))
    return std::unexpected(platform::HeldFile::Refusal{false, "stream did not contain valid UTF-8"});
  // Worked out before the text is moved away below. Without a lease, "h\na" gives 2, so rows()
  // stops before the "a".
  const std::size_t complete = file.leased() ? text->size() : unfinished_record_start(*text);
  return ImportFileText{std::move(*text), complete};
}

}  // namespace ve::prime_rx
