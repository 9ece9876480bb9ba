/*
 * Converts rows to order records and records to JSON by running the same column walk,
 * visit_columns, with different visitors. Decoding looks each column up by name and picks the read
 * by the member's C++ type; writing stores each member under its key, so the keys come out in the
 * order of the walk. The address column names the walk needs are built on first use and then kept.
 */
#include "src/db/order_records.hpp"

#include <optional>

namespace ve::db {
namespace {

LocationColumns location_columns(std::string_view column_prefix, std::string_view key_prefix) {
  // The order must match the indexes in visit_location: entry 4 with the delivery prefixes gives
  // delivery_location_city and deliveryLocationCity, which go with the member city.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> suffixes{{
      {"contact_name", "ContactName"},
      {"company_name", "CompanyName"},
      {"address_line_1", "AddressLine1"},
      {"address_line_2", "AddressLine2"},
      {"city", "City"},
      {"state", "State"},
      {"postal_code", "PostalCode"},
      {"country", "Country"},
      {"comments", "Comments"},
      {"email", "Email"},
      {"phone", "Phone"},
      {"category", "Category"},
      {"latitude_longitude", "LatitudeLongitude"},
  }};
  LocationColumns names;
  for (std::size_t i = 0; i < suffixes.size(); ++i) {
    names[i].column = std::string(column_prefix) + std::string(suffixes[i].first);
    names[i].key = std::string(key_prefix) + std::string(suffixes[i].second);
  }
  return names;
}

template <class Record>
Decoded<Record> decode(const sqlite::Statement& row) {
  const RowReader reader(row);
  Record record;
  std::optional<std::string> failure;
  visit_columns(record, [&](std::string_view column, std::string_view, auto& member) {
    // The walk cannot be ended from inside, so after a failure the remaining columns are passed
    // over and the first message is kept.
    if (failure) return;
    using T = std::remove_reference_t<decltype(member)>;
    // Any member that is neither a string nor a bool is read as a 32-bit number, so a member of
    // another type needs a branch of its own.
    auto read = [&] {
      if constexpr (std::is_same_v<T, std::string>)
        return reader.text(column);
      else if constexpr (std::is_same_v<T, bool>)
        return reader.flag(column);
      else
        return reader.int32(column);
    }();
    if (read)
      member = std::move(*read);
    else
      failure = std::move(read.error());
  });
  if (failure) return std::unexpected(std::move(*failure));
  return record;
}

template <class Record>
nlohmann::ordered_json json_object(const Record& record) {
  auto j = nlohmann::ordered_json::object();
  visit_columns(record,
                [&](std::string_view, std::string_view key, const auto& member) { j[std::string(key)] = member; });
  return j;
}

}  // namespace

const LocationColumns& collection_location_columns() {
  static const LocationColumns names = location_columns("collection_location_", "collectionLocation");
  return names;
}

const LocationColumns& delivery_location_columns() {
  static const LocationColumns names = location_columns("delivery_location_", "deliveryLocation");
  return names;
}

Decoded<PrimeRecord> decode_prime_record(const sqlite::Statement& row) {
  auto record = decode<PrimeRecord>(row);
  if (!record) return record;
  const RowReader reader(row);
  // The walk leaves this column out. A row without it keeps the default false, but one that has it
  // with an undecodable value fails the whole record.
  if (reader.has("zip_service_area")) {
    auto zip = reader.flag("zip_service_area");
    if (!zip) return std::unexpected(std::move(zip.error()));
    record->zip_service_area = *zip;
  }
  return record;
}

Decoded<ComputerRecord> decode_computer_record(const sqlite::Statement& row) { return decode<ComputerRecord>(row); }

void to_json(nlohmann::ordered_json& j, const PrimeRecord& record) {
  j = json_object(record);
  // Set after the walk, which makes it the last key.
  j["zipServiceArea"] = record.zip_service_area;
}

void to_json(nlohmann::ordered_json& j, const ComputerRecord& record) { j = json_object(record); }

}  // namespace ve::db
