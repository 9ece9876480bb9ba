// libFuzzer target for the predecessor's three order stores: the input is one store
// file, read line by line as the imports read it, every line read as each of the
// three records and for its document facts, and the whole file indexed. A record
// read from an object names the document its facts name, and the index says of
// every line what the facts of all lines say.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/legacy/computer_rx_order_record.hpp"
#include "src/legacy/pioneer_order_record.hpp"
#include "src/legacy/prime_rx_order_record.hpp"
#include "src/legacy_import/document_facts.hpp"
#include "src/legacy_import/store_file.hpp"
#include "src/legacy_import/store_index.hpp"
#include "src/text/utf8.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace {

using namespace ve::legacy_import;

struct Line {
  std::size_t number;
  std::string text;
  bool utf8;
  std::optional<DocumentFacts> facts;
};

// The store as a file in memory, rewritten for every input.
const std::string& store_path(std::string_view text) {
  static const int fd = memfd_create("store", 0);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  VE_FUZZ_CHECK(fd >= 0 && ftruncate(fd, 0) == 0);
  VE_FUZZ_CHECK(pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()));
  return path;
}

template <class Record>
void check_record(const ve::json::Read<Record>& record, const Line& line) {
  if (!record || !line.text.starts_with('{')) return;
  VE_FUZZ_CHECK(line.facts.has_value());
  VE_FUZZ_CHECK(line.facts->id.value_or("") == record->document_id);
}

// The lines as the imports read them: every one readable, its UTF-8 left to the
// record readers (a StoreFile pass costs a buffer of its own, hence one pass).
std::vector<Line> read_lines(const std::string& path) {
  auto file = StoreFile::open(path, Utf8Check::by_caller);
  VE_FUZZ_CHECK(file.has_value());
  std::vector<Line> lines;
  const auto read = for_each_line(*file, [&](const StoreLine& line) {
    VE_FUZZ_CHECK(lines.empty() || line.number > lines.back().number);
    VE_FUZZ_CHECK(line.readable && !line.text.empty());
    VE_FUZZ_CHECK(line.text.find('\n') == std::string_view::npos);
    const bool utf8 = ve::text::is_utf8(line.text);
    lines.push_back({line.number, std::string(line.text), utf8, scan_document(line.text)});
    VE_FUZZ_CHECK(utf8 || !lines.back().facts);
    return true;
  });
  VE_FUZZ_CHECK(read.has_value());
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string& path = store_path(text);

  const auto lines = read_lines(path);
  for (const auto& line : lines) {
    check_record(ve::legacy::json_parse_legacy_prime_rx_order(line.text), line);
    check_record(ve::legacy::json_parse_legacy_computer_rx_order(line.text), line);
    (void)ve::legacy::json_parse_legacy_pioneer_order(line.text);
  }

  // What the facts say: the last line of each named document, and the deleted ones.
  std::map<std::string, std::size_t> last_line;
  std::map<std::string, bool> deleted;
  std::size_t not_utf8 = 0;
  for (const auto& line : lines) {
    not_utf8 += line.utf8 ? 0 : 1;
    if (!line.facts || !line.facts->id || line.facts->id->empty()) continue;
    last_line[*line.facts->id] = line.number;
    if (line.facts->deleted) deleted[*line.facts->id] = true;
  }
  auto file = StoreFile::open(path);
  VE_FUZZ_CHECK(file.has_value());
  std::size_t unreadable = 0;
  const auto index = index_store(*file, [&unreadable] { ++unreadable; });
  VE_FUZZ_CHECK(index.has_value() && unreadable == not_utf8);
  for (const auto& line : lines) {
    const auto& id = line.facts ? line.facts->id : std::nullopt;
    const bool named = id && !id->empty();
    VE_FUZZ_CHECK(index->superseded(line.number) == (named && last_line[*id] != line.number));
    if (id) VE_FUZZ_CHECK(index->deleted(*id) == (named && deleted[*id]));
  }
  return 0;
}
