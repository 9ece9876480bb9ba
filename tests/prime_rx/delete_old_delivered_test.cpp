// Which delivered PrimeRx orders the clean-up deletes, on a real migrated database
// with rows dated relative to today's UTC date.
#include "src/prime_rx/delete_old_delivered.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/prime_rx/poll_bench.hpp"

namespace ve::prime_rx {
namespace {

using ::testing::UnorderedElementsAreArray;

struct Row {
  std::string order_id;
  int status;
  std::string delivery_date_sql;
};

// Delivered on D with days N: kept through D + N, deleted from D + N + 1 on.
const std::vector<Row> kRows = {
    {"D8", 2, "date('now', '-8 days') || 'T10:00:00'"},
    {"D7-late", 2, "date('now', '-7 days') || 'T23:59:59.999+00:00'"},
    {"D7-bare", 2, "date('now', '-7 days')"},  // a bare date equals the cutoff
    {"D1", 2, "date('now', '-1 days') || 'T10:00:00'"},
    {"TODAY", 2, "date('now') || 'T00:00:00'"},
    {"EMPTY", 2, "''"},
    {"NULL", 2, "NULL"},
    {"CANCELED", -1, "'2020-01-01T10:00:00'"},
    {"FRESH", 0, "'2020-01-01T10:00:00'"},
    {"IN-PROGRESS", 1, "'2020-01-01T10:00:00'"},
};

TEST(DeleteOldDelivered, DeletesAndNamesExactlyTheDeliveredOrdersPastTheirDays) {
  struct Case {
    std::int64_t days;
    std::vector<std::string> deleted;
  };
  for (const auto& c : std::vector<Case>{
           {7, {"D8", "D7-bare"}},
           {0, {"D8", "D7-late", "D7-bare", "D1"}},
           {-3, {}},  // "--3 days" is no valid shift: no cutoff, nothing qualifies
       }) {
    testing::PollBench bench;
    for (const auto& row : kRows) bench.seed(row.order_id, "T-" + row.order_id, row.status, row.delivery_date_sql);
    auto pool = bench.database().open();

    auto deleted = delete_old_delivered_prime(c.days, pool);

    ASSERT_TRUE(deleted) << deleted.error().message;
    EXPECT_THAT(*deleted, UnorderedElementsAreArray(c.deleted)) << "days " << c.days;
    std::vector<std::string> kept;
    for (const auto& [id, row] : bench.rows()) kept.push_back(id);
    std::vector<std::string> expected_kept;
    for (const auto& row : kRows)
      if (std::find(c.deleted.begin(), c.deleted.end(), row.order_id) == c.deleted.end())
        expected_kept.push_back(row.order_id);
    EXPECT_THAT(kept, UnorderedElementsAreArray(expected_kept)) << "days " << c.days;
  }
}

TEST(DeleteOldDelivered, AFailureIsTheDatabasesError) {
  testing::PollBench bench;
  auto pool = bench.database().open();
  ASSERT_TRUE(pool.execute("DROP TABLE prime"));
  auto deleted = delete_old_delivered_prime(7, pool);
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error().message, "no such table: prime");
}

}  // namespace
}  // namespace ve::prime_rx
