// Reading a store: bytes in, lines out; and the first pass's view of which lines are
// no current document.
#include <gtest/gtest.h>

#include <cerrno>

#include "src/legacy_import/store_file.hpp"
#include "src/legacy_import/store_index.hpp"
#include "src/platform/files/file_calls.hpp"
#include "tests/support/files.hpp"

namespace ve {
namespace {

using legacy_import::StoreFile;
using legacy_import::StoreLine;

// Each line as "number:text", an unreadable one as "number:?".
std::vector<std::string> read_all(const std::string& bytes) {
  // The folder lives until the function returns, so the file stays in place for the whole pass.
  testing::TempFolder folder;
  testing::write_text(folder.path() / "store.db", bytes);
  auto file = StoreFile::open(folder.path() / "store.db");
  // A failure comes back as a line of its own, so the comparison in the test shows its text
  // instead of a bare mismatch.
  if (!file) return {"open failed: " + file.error()};
  std::vector<std::string> lines;
  // The text is copied into a string for each line, so the result does not depend on how long the
  // line's text stays valid. Returning true lets the pass go on to the next line.
  auto read = legacy_import::for_each_line(*file, [&](const StoreLine& line) {
    lines.push_back(std::to_string(line.number) + ":" + (line.readable ? std::string(line.text) : "?"));
    return true;
  });
  // Lines read before a failure stay in the list and the failure is added after them, so both are
  // visible in a mismatch.
  if (!read) lines.push_back("read failed: " + read.error());
  return lines;
}

// The bytes of a file and the lines expected from it, in the "number:text" form of read_all.
struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

// Defined above kLineCases because that table's initializer uses it, and objects in one file are
// initialized from top to bottom.
const std::string kLong(300'000, 'a');  // runs over several read buffers

const LineCase kLineCases[] = {
    {"empty file", "", {}},
    {"line feeds and carriage returns", "a\r\nb\nc\r\n", {"0:a", "1:b", "2:c"}},
    {"last line without a line end", "a\nb", {"0:a", "1:b"}},
    {"blank lines are left out but numbered", "\n  \n\t\r\na\n\n", {"3:a"}},
    {"unicode white space is trimmed", "\u00a0 x y\u3000\u2029\n", {"0:x y"}},
    {"a byte order mark is not white space", "\xef\xbb\xbf{}\n", {"0:\xef\xbb\xbf{}"}},
    {"a line that is not UTF-8 is unreadable, the next one is read", "a\n\xc3\x28\nb\n", {"0:a", "1:?", "2:b"}},
    {"a surrogate encoded in UTF-8 is unreadable", "\xed\xa0\x80\n", {"0:?"}},
    {"a long line", kLong + "\n" + kLong, {"0:" + kLong, "1:" + kLong}},
    {"a lone carriage return stays inside the line", "a\rb\n", {"0:a\rb"}},
};

class StoreLines : public ::testing::TestWithParam<LineCase> {};

// The whole list is compared, so a line too many fails as surely as a wrong text or number.
TEST_P(StoreLines, AsRead) { EXPECT_EQ(read_all(GetParam().bytes), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(Bytes, StoreLines, ::testing::ValuesIn(kLineCases), [](const auto& info) {
  std::string n = info.param.name;
  for (auto& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// A plain read-only open of a folder succeeds on Linux and the first read fails. The refusal is
// expected from StoreFile::open already, with the system's text and the error number in brackets.
TEST(StoreOpen, FailsWithTheSystemText) {
  testing::TempFolder folder;
  EXPECT_EQ(StoreFile::open(folder.path()).error(), "Is a directory (os error 21)");
  EXPECT_EQ(StoreFile::open(folder.path() / "none").error(), "No such file or directory (os error 2)");
}

TEST(StoreRead, AFailingReadEndsThePassWithTheSystemText) {
  testing::TempFolder folder;
  testing::write_text(folder.path() / "store.db", "{\"a\":1}\n");
  // Opened with the real calls; the failing read is put in place afterwards, so the failure can
  // come from the reading alone.
  auto file = StoreFile::open(folder.path() / "store.db");
  ASSERT_TRUE(file);
  // Starts from a copy of the present calls, so that read is the one call that differs.
  platform::FileCalls calls = platform::file_calls();
  // Behaves as read does on a broken disk: errno is set and -1 returned. The error text expected
  // below is made from that errno, EIO, which is 5.
  calls.read = [](int, void*, size_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  const platform::ReplacedFileCalls failing_disk(calls);
  int seen = 0;
  // The callback counts and returns true whatever happens, so the pass cannot end because the
  // callback asked for it.
  auto read = legacy_import::for_each_line(*file, [&](const StoreLine&) { return ++seen > 0; });
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "Input/output error (os error 5)");
  // The store holds a complete line, yet none may be handed over when the read fails.
  EXPECT_EQ(seen, 0);
}

// The lists `deleted` and `kept` hold ids to ask about, not the full content of the index.
struct IndexCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> deleted;     // ids asked about that must be deleted
  std::vector<std::string> kept;        // ids asked about that must not be
  std::vector<std::size_t> superseded;  // line numbers, of those up to the last line
};

const IndexCase kIndexCases[] = {
    {"a deletion line names its document", {R"({"$$deleted":true,"_id":"d1"})"}, {"d1"}, {"d2", "D1", " d1"}, {}},
    {"only the literal true deletes",
     {R"({"$$deleted":"true","_id":"a"})", R"({"$$deleted":1,"_id":"b"})", R"({"$$deleted":false,"_id":"c"})",
      R"({"$$deleted":true,"_id":5})", R"({"_id":"e","$$deleted":true} x)", R"([{"$$deleted":true,"_id":"f"}])"},
     {},
     {"a", "b", "c", "5", "e", "f"},
     {}},
    {"a repeated member counts as its last",
     {R"({"$$deleted":false,"$$deleted":true,"_id":"a"})", R"({"$$deleted":true,"_id":"b","_id":null})"},
     {"a"},
     {"b"},
     {}},
    {"later lines of a document replace the earlier ones",
     {R"({"_id":"d1","v":1})", R"({"_id":"d2"})", R"({"_id":"d1","v":2})", R"({"_id":""})", R"({"_id":""})",
      R"({"_id":"d1","$$deleted":true})"},
     {"d1"},
     {"d2"},
     {0, 2}},
};

class StoreIndexes : public ::testing::TestWithParam<IndexCase> {};

TEST_P(StoreIndexes, FirstPass) {
  const auto& c = GetParam();
  testing::TempFolder folder;
  std::string bytes;
  // Each entry ends in a line feed and none is blank, so the position of an entry in the list is
  // also its line number in the store.
  for (const auto& l : c.lines) bytes += l + "\n";
  testing::write_text(folder.path() / "store.db", bytes);
  auto file = StoreFile::open(folder.path() / "store.db");
  ASSERT_TRUE(file);
  // The second argument is called for unreadable lines; these cases have none, so it does nothing.
  auto index = legacy_import::index_store(*file, [] {});
  ASSERT_TRUE(index);
  for (const auto& id : c.deleted) EXPECT_TRUE(index->deleted(id)) << id;
  for (const auto& id : c.kept) EXPECT_FALSE(index->deleted(id)) << id;
  std::vector<std::size_t> superseded;
  // Goes through the line numbers that exist and gathers them in rising order, the order in which
  // the table lists them.
  for (std::size_t n = 0; n < c.lines.size(); ++n)
    if (index->superseded(n)) superseded.push_back(n);
  EXPECT_EQ(superseded, c.superseded);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreIndexes, ::testing::ValuesIn(kIndexCases), [](const auto& info) {
  std::string n = info.param.name;
  for (auto& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST(StoreIndexes, UnreadableLinesAreToldOnce) {
  testing::TempFolder folder;
  testing::write_text(folder.path() / "store.db", "\xff\n{}\n\xfe");
  auto file = StoreFile::open(folder.path() / "store.db");
  ASSERT_TRUE(file);
  int told = 0;
  ASSERT_TRUE(legacy_import::index_store(*file, [&] { ++told; }));
  EXPECT_EQ(told, 2);
}

}  // namespace
}  // namespace ve
