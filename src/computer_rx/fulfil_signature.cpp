/*
 * Branches on whether the signature text contains "base64": store_converted cuts the data out of a
 * data URL and has it re-encoded, store_plain decodes the text directly. Both clean the Base64
 * first and finish in save_image, the one place that writes. get_and_update_signatures returns
 * nothing, so the log is where its outcome shows, with signature text shortened by log_preview.
 */
#include "src/computer_rx/fulfil_signature.hpp"

#include <fmt/format.h>

#include "src/computer_rx/fulfil_base64.hpp"
#include "src/computer_rx/poll_log.hpp"
#include "src/platform/files/atomic_file.hpp"
#include "src/platform/print/png_image.hpp"

namespace ve::computer_rx {
namespace {

constexpr std::size_t kPreviewBytes = 80;

// Callers get no result back, so they carry on after a failed write.
void save_image(const log::VerboseLog& log, std::string_view ticket, const std::string& path, std::string_view bytes) {
  // A missing signature would otherwise go unnoticed.
  if (auto saved = platform::write_file_atomically(path, bytes); !saved)
    log.error(
        fmt::format("[get_and_update_signatures] Saving signature FAILED | ticket_number={} | file_path={} | "
                    "error={}",
                    ticket, path, saved.error()));
}

void store_plain(const log::VerboseLog& log, std::string_view ticket, std::string_view signature,
                 const std::string& path) {
  const std::string cleaned = clean_base64_text(signature);
  log.info(
      fmt::format("[get_and_update_signatures] Cleaned base64 | ticket_number={} | original_len={} | "
                  "cleaned_len={} | cleaned_preview={}",
                  ticket, signature.size(), cleaned.size(), log_preview(cleaned)));
  // The decoded bytes are not examined as an image in this branch; whatever the Base64 holds goes
  // to disk.
  auto bytes = decode_base64(cleaned);
  if (!bytes) {
    log.error(
        fmt::format("[get_and_update_signatures] Base64 decode FAILED | ticket_number={} | cleaned_len={} | "
                    "cleaned_preview={} | error={}",
                    ticket, cleaned.size(), log_preview(cleaned), bytes.error()));
  } else {
    save_image(log, ticket, path, *bytes);
    log.info(fmt::format("[get_and_update_signatures] save_image completed (no-conversion branch) | ticket_number={}",
                         ticket));
  }
  log.info(fmt::format("[get_and_update_signatures] END (no-conversion branch) | ticket_number={}", ticket));
}

void store_converted(const log::VerboseLog& log, std::string_view ticket, std::string_view signature,
                     const std::string& path) {
  // Without a comma there is no telling where the data starts, so the function gives up before any
  // file is written.
  const auto comma = signature.find(',');
  if (comma == std::string_view::npos) {
    log.error(
        fmt::format("[get_and_update_signatures] Split on comma FAILED (no comma found) | ticket_number={} | "
                    "raw_base64_preview={}",
                    ticket, log_preview(signature)));
    return;
  }
  std::string_view data = signature.substr(comma + 1);
  // Keeps just the part up to a second comma: "data:image/png;base64,AAAA,BBBB" yields "AAAA".
  // When there is no second comma, find returns npos and the whole rest is kept.
  data = data.substr(0, data.find(','));
  log.info(
      fmt::format("[get_and_update_signatures] Split on comma SUCCESS | ticket_number={} | base64_data_len={} | "
                  "base64_data_preview={}",
                  ticket, data.size(), log_preview(data)));
  // The cut comes before the cleaning because the comma search needs the text as sent.
  // convert_to_png does no cleaning of its own and relies on this call.
  const std::string cleaned = clean_base64_text(data);
  auto png = convert_to_png(cleaned);
  if (!png) {
    log.error(
        fmt::format("[get_and_update_signatures] convert_to_png FAILED | ticket_number={} | cleaned_len={} | "
                    "error={}",
                    ticket, cleaned.size(), png.error()));
    return;
  }
  log.info(fmt::format("[get_and_update_signatures] convert_to_png SUCCESS | ticket_number={} | output_bytes={}",
                       ticket, png->size()));
  log.info(fmt::format("[get_and_update_signatures] Saving signature to {} | ticket_number={}", path, ticket));
  save_image(log, ticket, path, *png);
}

}  // namespace

std::expected<std::string, std::string> convert_to_png(std::string_view cleaned_base64) {
  auto bytes = decode_base64(cleaned_base64);
  if (!bytes) return std::unexpected("Base64 Decode failed: " + bytes.error());
  auto png = platform::reencode_as_png(*bytes);
  if (!png) {
    // The stage separates input that could not be read as an image from a failure while producing
    // the PNG, so the logged message names the right half.
    const bool decoding = png.error().stage == platform::ImageError::Stage::Decode;
    return std::unexpected((decoding ? "Image decode failed: " : "PNG encode failed: ") + png.error().message);
  }
  return std::move(*png);
}

// The result is a view into `text`, so it must not outlive the string passed in.
std::string_view log_preview(std::string_view text) {
  if (text.size() <= kPreviewBytes) return text;
  // text[80] exists here because shorter texts have already returned. If a two-byte character
  // occupies bytes 79 and 80, byte 80 is a continuation byte, the cut moves to 79 and the preview
  // has 79 bytes.
  std::size_t end = kPreviewBytes;
  // Back off continuation bytes (10xxxxxx) so the cut falls between characters.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

void get_and_update_signatures(std::string_view ticket, std::string_view signature, std::string_view folder,
                               bool verbose) {
  const log::VerboseLog log(kPollerTarget, verbose);
  // A plain substring search, not a parse of the URL: "data:image/png;base64,AAAA" goes to
  // conversion, "AAAA" does not.
  const bool needs_conversion = signature.find("base64") != std::string_view::npos;
  log.info(
      fmt::format("[get_and_update_signatures] START | ticket_number={} | needs_conversion={} | "
                  "raw_base64_len={} | raw_base64_preview={}",
                  ticket, needs_conversion, signature.size(), log_preview(signature)));
  // Both branches write to this one path, so the extension stays .bmp even when the content is
  // PNG.
  const std::string path = fmt::format("{}/{}.bmp", folder, ticket);
  log.info(
      fmt::format("[get_and_update_signatures] Resolved file path | ticket_number={} | file_path={}", ticket, path));
  if (needs_conversion)
    store_converted(log, ticket, signature, path);
  else
    store_plain(log, ticket, signature, path);
}

}  // namespace ve::computer_rx
