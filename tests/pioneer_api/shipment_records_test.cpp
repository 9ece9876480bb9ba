// The shipment poller's statements on a real database file made by the migrations.
#include "src/pioneer_api/shipment_records.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "tests/db/local_database_support.hpp"

namespace ve::pioneer_api {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

void run(sqlite::Connection& c, const std::string& sql) {
  if (auto done = c.execute(sql); !done) throw std::runtime_error(sql + ": " + done.error().message);
}

std::vector<std::string> column_texts(sqlite::Connection& c, const std::string& query) {
  auto stmt = c.prepare(query);
  std::vector<std::string> out;
  while (stmt->step().value()) {
    const auto value = stmt->column(0);
    out.push_back(std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : "NULL");
  }
  return out;
}

TEST(ShipmentRecords, ActiveShipmentsAreThoseNeitherDeliveredNorCanceled) {
  testing::MigratedDatabase database;
  auto c = database.open();
  run(c,
      "INSERT INTO shipments (tracking_number, pharmacy_software, status, sale_transaction_id, shipment_id) VALUES "
      "('T1', 'PioneerApi', 'created', 'sale-1', 'ship-1'), ('T2', 'Liberty', 'delivered', NULL, NULL), "
      "(NULL, NULL, 'in-transit', NULL, NULL), ('T4', 'Database', 'canceled', NULL, NULL), "
      "('T5', 'Pioneer', 'Delivered', NULL, NULL)");

  auto active = get_active_shipments(database.url());
  ASSERT_TRUE(active) << active.error().message;
  std::vector<std::int64_t> ids;
  for (const auto& s : *active) ids.push_back(s.id);
  // The status is compared exactly: "Delivered" is still open.
  EXPECT_THAT(ids, ElementsAre(1, 3, 5));
  EXPECT_EQ((*active)[0].sale_transaction_id, "sale-1");
  EXPECT_EQ((*active)[0].shipment_id, "ship-1");
  EXPECT_EQ((*active)[1].tracking_number, std::nullopt);
}

TEST(ShipmentRecords, AMissingDatabaseIsAnErrorAndIsNotCreated) {
  testing::TempFolder folder;
  const std::string url = db::database_url(folder.path());
  const auto active = get_active_shipments(url);
  ASSERT_FALSE(active);
  EXPECT_THAT(poller::display_poller_error(active.error()), StartsWith("Database error: "));
  const auto marked = mark_shipment_delivered(url, 1);
  ASSERT_FALSE(marked);
  EXPECT_EQ(marked.error().kind, poller::PollerError::Kind::DatabaseError);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / db::local_database_file));
}

TEST(ShipmentRecords, ARowThatDoesNotDecodeFailsTheWholeRead) {
  testing::MigratedDatabase database;
  auto c = database.open();
  run(c, "INSERT INTO shipments (tracking_number) VALUES ('T1'), (x'00ff')");
  const auto active = get_active_shipments(database.url());
  ASSERT_FALSE(active);
  EXPECT_EQ(active.error().kind, poller::PollerError::Kind::DatabaseError);
}

TEST(ShipmentRecords, MarkingDeliveredSetsStatusAndAUtcCompletionTime) {
  testing::MigratedDatabase database;
  auto c = database.open();
  run(c, "INSERT INTO shipments (tracking_number, status) VALUES ('T1', 'created'), ('T2', 'created')");

  const auto marked = mark_shipment_delivered(database.url(), 2);
  ASSERT_TRUE(marked) << marked.error().message;
  EXPECT_TRUE(*marked);
  EXPECT_THAT(column_texts(c, "SELECT status FROM shipments ORDER BY id"), ElementsAre("created", "delivered"));
  const auto completed = column_texts(c, "SELECT date_completed FROM shipments ORDER BY id");
  EXPECT_EQ(completed[0], "NULL");
  EXPECT_TRUE(
      std::regex_match(completed[1], std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)")))
      << completed[1];

  const auto missing = mark_shipment_delivered(database.url(), 99);
  ASSERT_TRUE(missing) << missing.error().message;
  EXPECT_FALSE(*missing);
}

}  // namespace
}  // namespace ve::pioneer_api
