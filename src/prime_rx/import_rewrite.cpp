#include "src/prime_rx/import_rewrite.hpp"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <optional>

#include "src/platform/files/atomic_file.hpp"
#include "src/platform/files/whole_file.hpp"
#include "src/platform/os_error.hpp"
#include "src/prime_rx/held_import_file.hpp"

namespace ve::prime_rx {
namespace {

namespace fs = std::filesystem;
using platform::HeldFile;

constexpr std::string_view kNoteTitle = "import.csv rewrite";

// The note: a title line, then "device inode size region" of the file as the
// rewrite found it, then the content.
struct Note {
  HeldFile::Identity file;
  std::uint64_t region = 0;
  std::string content;
};

fs::path note_path(const fs::path& import_path) {
  return import_path.parent_path() / "archive" / ".import.csv.rewrite";
}

std::string note_text(const Note& note) {
  return std::string(kNoteTitle) + "\n" + std::to_string(note.file.device) + " " + std::to_string(note.file.inode) +
         " " + std::to_string(note.file.size) + " " + std::to_string(note.region) + "\n" + note.content;
}

std::optional<Note> read_note(std::string_view text) {
  if (!text.starts_with(kNoteTitle) || text.size() <= kNoteTitle.size() || text[kNoteTitle.size()] != '\n')
    return std::nullopt;
  text.remove_prefix(kNoteTitle.size() + 1);
  Note note;
  for (std::uint64_t* number : {&note.file.device, &note.file.inode, &note.file.size, &note.region}) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *number);
    if (ec != std::errc() || end == text.data() + text.size() || (*end != ' ' && *end != '\n')) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
  }
  if (text.size() > note.region || note.region > note.file.size) return std::nullopt;
  note.content = std::string(text);
  return note;
}

// The content, then blank lines to the end of the region: readers skip them, and
// they cover every byte of the rows taken out.
std::expected<void, std::string> put_over(const HeldFile& file, std::string content, std::size_t region) {
  content.resize(region, '\n');
  return file.write_at(0, content);
}

std::expected<void, std::string> remove_note(const fs::path& note) {
  if (auto removed = platform::remove_file(note); !removed && removed.error() != ENOENT)
    return std::unexpected(platform::os_error_text(removed.error()));
  // Gone for good before the file may be cut: a note that came back after a power
  // cut would be written over rows added past the cut.
  platform::sync_folder(note.parent_path());
  return {};
}

}  // namespace

std::expected<void, std::string> rewrite_import_file(const HeldFile& file, const fs::path& import_path,
                                                     std::string content, std::size_t region, std::size_t read_size,
                                                     bool cut) {
  auto found = file.identity();
  if (!found) return std::unexpected(platform::os_error_text(found.error()));
  Note intended{{found->device, found->inode, read_size}, region, std::move(content)};
  const fs::path note = note_path(import_path);
  if (auto noted = platform::write_file_atomically(note, note_text(intended)); !noted)
    return std::unexpected(std::move(noted.error()));
  const std::size_t end = intended.content.size();
  if (auto written = put_over(file, std::move(intended.content), region); !written) return written;
  if (auto removed = remove_note(note); !removed) return removed;
  if (!cut) return {};
  if (auto done = file.cut_to(static_cast<off_t>(end), static_cast<off_t>(read_size)); !done)
    return std::unexpected(std::move(done.error()));
  return {};
}

std::expected<void, HeldFile::Refusal> finish_import_rewrite(const fs::path& import_path) {
  const fs::path note = note_path(import_path);
  auto text = platform::read_whole_file(note);
  if (!text && (text.error().code == ENOENT || text.error().code == ENOTDIR)) return {};
  if (!text)
    return std::unexpected(HeldFile::Refusal{false, platform::os_error_text(text.error().code), text.error().code});
  const auto unfinished = read_note(*text);

  auto held = hold_import_file(import_path.string(), true);
  if (!held && held.error().code != ENOENT) return std::unexpected(std::move(held.error()));
  // A note cut short never got renamed into place, so a note that does not read
  // is not ours. And when the file is gone, replaced or shorter than the rewrite
  // found it, the pharmacy system made a new one: the old content is not put back
  // over it.
  bool redo = unfinished && held;
  if (redo) {
    auto now = held->identity();
    if (!now) return std::unexpected(HeldFile::Refusal{false, platform::os_error_text(now.error()), now.error()});
    redo = now->device == unfinished->file.device && now->inode == unfinished->file.inode &&
           now->size >= unfinished->file.size;
  }
  if (redo)
    if (auto written = put_over(*held, unfinished->content, unfinished->region); !written)
      return std::unexpected(HeldFile::Refusal{false, std::move(written.error())});
  if (auto removed = remove_note(note); !removed) return std::unexpected(HeldFile::Refusal{false, removed.error()});
  return {};
}

}  // namespace ve::prime_rx
