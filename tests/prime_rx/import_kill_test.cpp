// The app's import killed at points inside its database commit, its archive copy
// and its rewrite of import.csv; the next start must end with every order in the
// table once and import.csv readable, its rows not taken in whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "src/db/local_database.hpp"
#include "src/prime_rx/import_csv.hpp"
#include "tests/db/local_database_support.hpp"
#include "tests/support/files.hpp"
#include "tests/support/kill_points.hpp"

namespace ve::prime_rx {
namespace {

namespace fs = std::filesystem;
using testing::KillPoint;

constexpr std::size_t kOrders = 60;
constexpr std::size_t kPointsPerStep = 21;

std::string row(const std::string& id, const std::string& notes = "note") {
  return id + ",Ann,Lee,9 Elm St,,IL,Chicago,60601,RX1,2,555-0100," + notes + "\n";
}

// Orders the pharmacy system wrote, two of them with an OrderID the app never
// takes in (a comma), which must stay in the file as they are.
std::string pharmacy_file() {
  std::string text = std::string(import_header_line) + "\n";
  for (std::size_t i = 1; i <= kOrders; ++i) {
    if (i == 20) text += row("\"bad,20\"", "kept as written");
    if (i == 45) text += row("\"bad,45\"", "\"kept, with a comma\"");
    text += row("RX-" + std::to_string(1000 + i), "note " + std::to_string(i) + " end");
  }
  return text;
}

// Added by the pharmacy system while the app lay dead.
const std::string kLateRows = row("LATE-1") + row("LATE-2");

// The headless call tool, built beside the tests.
fs::path invoke_tool() { return fs::read_symlink("/proc/self/exe").parent_path() / "invoke"; }

// A HOME with a migrated database and a pharmacy folder holding import.csv.
struct ImportScene {
  ImportScene() : data(home.path() / "data" / "com.rerovezavivu.verudoraz-evoruduz"), database(data) {
    fs::create_directory(import_folder());
    testing::write_text(import_file(), pharmacy_file());
  }

  fs::path import_folder() const { return home.path() / "pharmacy"; }
  fs::path import_file() const { return import_folder() / "import.csv"; }

  // The app's import call, as the page makes it, killed at `point`.
  testing::KillPlan plan(KillPoint point) const {
    const nlohmann::json args = {{"filePath", import_file().string()},
                                 {"locationData", {"Acme", "1 Main", "", "Springfield", "IL", "62701", "Pat", "555"}},
                                 {"defaultData", {"PL-3", "Same Day"}},
                                 {"addNewLine", true},
                                 {"verboseLogging", false}};
    return {{invoke_tool().string(), "process_csv_files", args.dump()},
            {import_folder(), data},
            {"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "data").string(), "XDG_RUNTIME_DIR="},
            point};
  }

  std::map<std::string, int> orders_in_table() const {
    auto db = database.open();
    auto check = db.prepare("PRAGMA integrity_check");
    EXPECT_TRUE(check && *check->step());
    EXPECT_EQ(std::get<std::string>(check->column(0)), "ok");
    std::map<std::string, int> counts;
    auto q = db.prepare("SELECT order_id, count(*) FROM prime GROUP BY order_id");
    while (*q->step())
      counts[std::get<std::string>(q->column(0))] = static_cast<int>(std::get<std::int64_t>(q->column(1)));
    return counts;
  }

  testing::TempFolder home;
  fs::path data;
  testing::MigratedDatabase database;
};

enum class Step { commit, archive, rewrite };

Step step_of(const fs::path& changed, const fs::path& import_folder) {
  const auto [end, _] = std::mismatch(import_folder.begin(), import_folder.end(), changed.begin(), changed.end());
  if (end != import_folder.end()) return Step::commit;
  const fs::path rest = changed.lexically_relative(import_folder);
  return *rest.begin() == "archive" && !rest.filename().string().starts_with(".") ? Step::archive : Step::rewrite;
}

// Up to kPointsPerStep kill points spread over the step's changes: before each
// change, after it, and at fifteen places inside each write.
std::map<Step, std::vector<KillPoint>> points_by_step(const testing::KillRun& whole, const fs::path& import_folder) {
  std::map<Step, std::vector<KillPoint>> all;
  for (std::size_t i = 0; i < whole.changes.size(); ++i) {
    auto& points = all[step_of(whole.changes[i].path, fs::weakly_canonical(import_folder))];
    points.push_back({i + 1, 0});
    if (whole.changes[i].call.find("write") != std::string::npos)
      for (int sixteenths = 1; sixteenths < 16; ++sixteenths) points.push_back({i + 1, sixteenths / 16.0});
    points.push_back({i + 1, 1});
  }
  for (auto& [step, points] : all) {
    std::vector<KillPoint> spread;
    for (std::size_t k = 0; k < kPointsPerStep && k < points.size(); ++k)
      spread.push_back(points[k * points.size() / std::min(points.size(), kPointsPerStep)]);
    points = std::move(spread);
  }
  return all;
}

std::vector<KillPoint> points_of(Step step) {
  const ImportScene probe;
  const testing::KillRun whole = testing::run_with_kill(probe.plan({}));
  EXPECT_EQ(whole.exit_code, 0);
  return points_by_step(whole, probe.import_folder())[step];
}

class ImportKilledAt : public ::testing::TestWithParam<Step> {};

TEST_P(ImportKilledAt, TheNextStartTakesEveryOrderInOnceAndLeavesTheFileReadable) {
  const std::vector<KillPoint> points = points_of(GetParam());
  ASSERT_GE(points.size(), 20u);
  for (const KillPoint& point : points) {
    SCOPED_TRACE("killed at change " + std::to_string(point.change) + ", share " + std::to_string(point.landed));
    const ImportScene scene;
    ASSERT_TRUE(testing::run_with_kill(scene.plan(point)).killed);
    std::ofstream(scene.import_file(), std::ios::app) << kLateRows;
    ASSERT_EQ(testing::run_with_kill(scene.plan({})).exit_code, 0);

    const auto orders = scene.orders_in_table();
    EXPECT_EQ(orders.size(), kOrders + 2);
    for (const auto& [id, count] : orders) EXPECT_EQ(count, 1) << id;
    EXPECT_EQ(orders.count("LATE-2"), 1u);

    auto left = parse_import_csv(testing::read_text(scene.import_file()));
    ASSERT_TRUE(left) << left.error();
    ASSERT_EQ(left->size(), 2u);
    EXPECT_EQ((*left)[0].OrderID, "bad,20");
    EXPECT_EQ((*left)[0].Notes, "kept as written");
    EXPECT_EQ((*left)[1].OrderID, "bad,45");
    EXPECT_EQ((*left)[1].Notes, "kept, with a comma");
  }
}

// Killed just before the rewrite touched import.csv, with its new content already
// set down beside it: if the pharmacy system then replaces or empties the file,
// the next start must not write the old content over what it wrote.
TEST(ImportKilledBeforeTheRewrite, AFileMadeAnewMeanwhileIsLeftAsThePharmacyWroteIt) {
  const std::string fresh = std::string(import_header_line) + "\n" + row("NEW-1");
  const struct Case {
    const char* name;
    void (*remake)(const fs::path& file, const std::string& text);
  } cases[] = {
      {"replaced by a new file",
       [](const fs::path& file, const std::string& text) {
         testing::write_text(file.string() + ".new", text);
         fs::rename(file.string() + ".new", file);
       }},
      {"emptied and written again",
       [](const fs::path& file, const std::string& text) { testing::write_text(file, text); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportScene scene;
    const testing::KillRun whole = testing::run_with_kill(scene.plan({}));
    const auto first_write =
        std::find_if(whole.changes.begin(), whole.changes.end(),
                     [&](const testing::FileChange& f) { return f.path.filename() == "import.csv"; });
    ASSERT_NE(first_write, whole.changes.end());

    const ImportScene killed;
    ASSERT_TRUE(
        testing::run_with_kill(killed.plan({static_cast<std::size_t>(first_write - whole.changes.begin()) + 1, 0}))
            .killed);
    c.remake(killed.import_file(), fresh);
    ASSERT_EQ(testing::run_with_kill(killed.plan({})).exit_code, 0);
    EXPECT_EQ(killed.orders_in_table().count("NEW-1"), 1u);
    EXPECT_EQ(parse_import_csv(testing::read_text(killed.import_file())).value().size(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, ImportKilledAt, ::testing::Values(Step::commit, Step::archive, Step::rewrite),
                         [](const auto& info) {
                           return std::string(info.param == Step::commit    ? "Commit"
                                              : info.param == Step::archive ? "ArchiveCopy"
                                                                            : "Rewrite");
                         });

}  // namespace
}  // namespace ve::prime_rx
