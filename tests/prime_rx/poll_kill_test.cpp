// Passes of a real process killed at moments found by the changes of the order
// database, its journal and export.csv, each followed by a restart, as after a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/prime_rx/poll_bench.hpp"
#include "tests/support/kill_points.hpp"

namespace ve::prime_rx {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  return lines;
}

std::string one_text(sqlite::Connection& db, const std::string& sql) {
  auto statement = db.prepare(sql).value();
  EXPECT_TRUE(statement.step().value()) << sql;
  return std::get<std::string>(statement.column(0));
}

TEST(PrimePassKilled, EveryDeliveredOrderHasExactlyOneWholeExportLine) {
  testing::SharedCourier& courier = testing::SharedCourier::process_wide();
  testing::PollBench bench;
  bench.write_settings(courier.stub().origin());
  auto settings = nlohmann::json::parse(testing::read_text(bench.data_folder() / "settings.json"));
  settings["settings"]["pharmacy"]["settings"]["verboseLogging"] = false;
  testing::write_text(bench.data_folder() / "settings.json", settings.dump());

  const std::string date = testing::today_at("14:00:00");
  std::map<std::string, std::string> expected;  // order id → its line
  {
    // In one commit: one each would take longer than the passes.
    auto db = bench.database().open();
    ASSERT_TRUE(db.execute("BEGIN"));
    for (int i = 0; i < 300; ++i) {
      const std::string id = "K" + std::to_string(i);
      const std::string tracking = courier.tracking(id);
      courier.answer(tracking, 3, {{date, "Delivered"}});
      auto insert = db.prepare("INSERT INTO prime (order_id, tracking_number, status) VALUES (?, ?, 1)").value();
      ASSERT_TRUE(insert.bind(1, id) && insert.bind(2, tracking) && insert.step());
      expected[id] = id + "," + tracking + "," + date + "\n";
    }
    ASSERT_TRUE(db.execute("COMMIT"));
  }
  testing::KillPlan plan{{VE_PRIME_PASS, courier.stub().origin(), bench.export_folder().string()},
                         {bench.data_folder(), bench.export_folder()},
                         {}};

  // Counted from each restart, which settles what the kill left first: every
  // change of a delivery or two (two commits of some twenty changes each, the
  // append and its sync between them), each stopped before it, after it or half
  // written, then deep into the pass.
  std::vector<testing::KillPoint> points;
  for (std::size_t change = 1; change <= 48; ++change) points.push_back({change, (change % 3) / 2.0});
  for (const testing::KillPoint deep : {testing::KillPoint{150, 1}, {777, 0.5}, {2500, 0}}) points.push_back(deep);
  int kills = 0, kills_in_append = 0, kills_after_append = 0;
  for (const auto& point : points) {
    plan.point = point;
    const auto run = testing::run_with_kill(plan);
    if (run.killed) ++kills;
    const auto appends = std::ranges::count_if(
        run.changes, [](const testing::FileChange& change) { return change.path.filename() == "export.csv"; });
    if (run.killed && run.changes.back().path.filename() == "export.csv")
      ++kills_in_append;
    else if (run.killed && appends > 0)
      ++kills_after_append;
    const std::string where =
        "killed in change " + std::to_string(point.change) + " (" +
        (run.changes.empty() ? "none"
                             : run.changes.back().call + " of " + run.changes.back().path.filename().string()) +
        ")";
    auto db = bench.database().open();
    EXPECT_EQ(one_text(db, "PRAGMA integrity_check"), "ok") << where;
    auto written = lines_of(testing::read_text(bench.export_file()));
    std::ranges::sort(written);
    const auto twice = std::ranges::adjacent_find(written);
    EXPECT_TRUE(twice == written.end()) << *twice << "written twice, " << where;
  }
  EXPECT_GE(kills, 20);
  // The moments that matter most: inside an append, and after one before its delivery is committed.
  EXPECT_GE(kills_in_append, 1);
  EXPECT_GE(kills_after_append, 5);

  plan.point = {};
  const auto last = testing::run_with_kill(plan);
  ASSERT_FALSE(last.killed);
  ASSERT_EQ(last.exit_code, 0);

  auto db = bench.database().open();
  EXPECT_EQ(one_text(db, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(one_text(db, "SELECT CAST(count(*) AS TEXT) FROM prime WHERE status = 2"), "300");
  auto written = lines_of(testing::read_text(bench.export_file()));
  std::ranges::sort(written);
  std::vector<std::string> wanted;
  for (const auto& [id, line] : expected) wanted.push_back(line);
  std::ranges::sort(wanted);
  EXPECT_EQ(written, wanted);
  EXPECT_TRUE(testing::read_text(bench.export_file()).ends_with('\n'));
}

}  // namespace
}  // namespace ve::prime_rx
