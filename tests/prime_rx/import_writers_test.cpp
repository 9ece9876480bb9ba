// Import runs back to back while the pharmacy system writes import.csv, in the
// ways such programs write: one that keeps the file open and appends, one that
// opens, appends a row and closes again and again, and one that writes each row
// in two pieces. Every row written must end up as exactly one order, whole.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "src/platform/files/file_calls.hpp"
#include "src/prime_rx/import_csv.hpp"
#include "src/prime_rx/import_run.hpp"
#include "tests/db/local_database_support.hpp"
#include "tests/support/files.hpp"

namespace ve::prime_rx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const settings::StoredLocation kPharmacy{"Acme", "1 Main St", "", "Springfield", "IL", "62701", "Pat", "555-0100"};
const DefaultData kDefaults{"PL-3", "Same Day"};

std::string id_of(int n) { return "W" + std::to_string(n); }
std::string notes_of(int n) { return "complete-" + std::to_string(n); }
std::string row_of(int n) { return id_of(n) + ",Ann,Lee,9 Elm,,IL,Chicago,60601,RX1,1,555," + notes_of(n) + "\n"; }

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    ASSERT_GT(n, 0) << std::strerror(errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

int open_for_append(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  EXPECT_GE(fd, 0) << std::strerror(errno);
  return fd;
}

// The three writers; each adds rows 0..count-1.
struct Writer {
  const char* name;
  int count;
  void (*write)(const fs::path& file, int count);
};

const Writer kWriters[] = {
    {"keeps the file open and appends", 60,
     [](const fs::path& file, int count) {
       const int fd = open_for_append(file);
       for (int n = 0; n < count; ++n) {
         write_all(fd, row_of(n));
         std::this_thread::sleep_for(5ms);
       }
       ::close(fd);
     }},
    {"opens, appends one row and closes", 400,
     [](const fs::path& file, int count) {
       for (int n = 0; n < count; ++n) {
         const int fd = open_for_append(file);
         write_all(fd, row_of(n));
         ::close(fd);
         std::this_thread::sleep_for(1ms);
       }
     }},
    {"writes each row in two pieces", 40,
     [](const fs::path& file, int count) {
       for (int n = 0; n < count; ++n) {
         const std::string row = row_of(n);
         const std::size_t cut = row.size() - 5;  // inside Notes
         const int fd = open_for_append(file);
         write_all(fd, row.substr(0, cut));
         std::this_thread::sleep_for(15ms);
         write_all(fd, row.substr(cut));
         ::close(fd);
       }
     }},
};

class ImportWhileWriting : public ::testing::TestWithParam<Writer> {
 protected:
  fs::path file() const { return dir_.path() / "import.csv"; }

  // Runs imports until the writer is done and one more run finds the file
  // empty of rows; bounded, so a lost row fails the test instead of hanging it.
  void import_while(std::thread& writer, std::atomic<bool>& writing) {
    auto connection = database_.open();
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    for (;;) {
      const bool done = !writing;
      // These writers end each row with a line break and never begin one, as a
      // system set up for "create new line" does: without it, a file cleared to its
      // bare header would have the next row join the header line.
      import_prime_file(file().string(), kPharmacy, kDefaults, connection, true, false);
      if (done && testing::read_text(file()) == std::string(import_header_line) + "\n") break;
      ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "import.csv still holds: " << testing::read_text(file());
    }
    writer.join();
  }

  std::map<std::string, std::string> stored_notes() {
    std::map<std::string, std::string> notes;
    auto connection = database_.open();
    auto q = connection.prepare("SELECT order_id, notes FROM prime");
    while (*q->step()) notes[std::get<std::string>(q->column(0))] = std::get<std::string>(q->column(1));
    return notes;
  }

  testing::TempFolder dir_;
  testing::MigratedDatabase database_;
};

TEST_P(ImportWhileWriting, EveryRowBecomesOneWholeOrder) {
  const Writer& w = GetParam();
  testing::write_text(file(), std::string(import_header_line) + "\n");
  std::atomic<bool> writing = true;
  std::thread writer([&] {
    w.write(file(), w.count);
    writing = false;
  });
  import_while(writer, writing);

  const auto notes = stored_notes();
  EXPECT_EQ(notes.size(), static_cast<std::size_t>(w.count));
  for (int n = 0; n < w.count; ++n) {
    auto found = notes.find(id_of(n));
    if (found == notes.end()) {
      ADD_FAILURE() << id_of(n) << " was lost";
      continue;
    }
    EXPECT_EQ(found->second, notes_of(n)) << id_of(n) << " was cut";
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, ImportWhileWriting, ::testing::ValuesIn(kWriters), [](const auto& info) {
  std::string n = info.param.name;
  for (auto& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// Where the file cannot be held (here: a file of another owner, without the
// capability that overrides that), a last row no line break ends yet may still
// be growing: it is left in place, untouched, for a later run.
TEST(ImportWithoutHold, ALastRowWithoutLineBreakWaitsAndIsNeverCut) {
  testing::TempFolder dir;
  testing::MigratedDatabase database;
  const fs::path file = dir.path() / "import.csv";
  const std::string half = row_of(1).substr(0, 20);
  testing::write_text(file, std::string(import_header_line) + "\n" + row_of(0) + half);
  ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  ::chmod(file.c_str(), 0666);

  auto run_without_lease = [&] {
    std::vector<DeliveryRecord> inserted;
    std::thread([&] {
      __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
      __user_cap_data_struct caps[2]{};
      ASSERT_EQ(syscall(SYS_capget, &header, caps), 0);
      caps[CAP_LEASE / 32].effective &= ~(1u << (CAP_LEASE % 32));
      ASSERT_EQ(syscall(SYS_capset, &header, caps), 0);
      auto connection = database.open();
      inserted = import_prime_file(file.string(), kPharmacy, kDefaults, connection, false, false).inserted;
    }).join();
    return inserted;
  };

  auto first = run_without_lease();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].OrderID, id_of(0));
  const std::string after_first = testing::read_text(file);
  EXPECT_TRUE(after_first.starts_with(std::string(import_header_line) + "\n"));
  EXPECT_TRUE(after_first.ends_with("\n" + half)) << after_first;
  EXPECT_EQ(after_first.size(), std::string(import_header_line).size() + 1 + row_of(0).size() + half.size())
      << "the half row stays at its place";

  // The writer finishes its row, then adds another.
  {
    const int fd = open_for_append(file);
    write_all(fd, row_of(1).substr(20) + row_of(2));
    ::close(fd);
  }
  auto second = run_without_lease();
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].OrderID, id_of(1));
  EXPECT_EQ(second[0].Notes, notes_of(1));
  EXPECT_EQ(second[1].OrderID, id_of(2));
  EXPECT_EQ(parse_import_csv(testing::read_text(file)).value(), std::vector<DeliveryRecord>{});
}

// Without a lease (refused here through the file calls) the rewrite still cuts
// the file back, so it never grows beyond the rows not yet taken in. A writer
// that opened the file before the cut and then writes at its own offset leaves
// a stretch of NUL bytes before its rows, which reads as blank.
TEST(ImportWithoutHold, TheFileStaysSmallAndEveryRowComesInOnce) {
  platform::FileCalls calls = platform::file_calls();
  calls.set_lease = [](int, int) {
    errno = EACCES;
    return -1;
  };
  const platform::ReplacedFileCalls no_leases(calls);
  testing::TempFolder dir;
  testing::MigratedDatabase database;
  auto connection = database.open();
  const fs::path file = dir.path() / "import.csv";
  const std::string cleared = std::string(import_header_line) + "\n";
  testing::write_text(file, cleared);

  int written = 0;
  for (int round = 0; round < 10; ++round) {
    const int appender = open_for_append(file);
    for (int n = 0; n < 5; ++n) write_all(appender, row_of(written++));
    ::close(appender);
    const int late = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(late, 0);
    ASSERT_GT(::lseek(late, 0, SEEK_END), 0);

    import_prime_file(file.string(), kPharmacy, kDefaults, connection, true, false);
    EXPECT_EQ(fs::file_size(file), cleared.size()) << "round " << round;

    for (int n = 0; n < 2; ++n) write_all(late, row_of(written++));
    ::close(late);
  }
  import_prime_file(file.string(), kPharmacy, kDefaults, connection, true, false);
  EXPECT_EQ(testing::read_text(file), cleared);

  std::map<std::string, std::string> stored;
  auto q = connection.prepare("SELECT order_id, notes FROM prime");
  while (*q->step()) stored[std::get<std::string>(q->column(0))] = std::get<std::string>(q->column(1));
  ASSERT_EQ(stored.size(), static_cast<std::size_t>(written));
  for (int n = 0; n < written; ++n) EXPECT_EQ(stored[id_of(n)], notes_of(n)) << id_of(n);
}

}  // namespace
}  // namespace ve::prime_rx
