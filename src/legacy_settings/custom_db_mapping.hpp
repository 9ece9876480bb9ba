// The predecessor's column mapping of a pharmacy's own SQL Server database: the
// table searched, the table written after a shipment, and one column name per item
// of the customer's data. Every field is optional, and an array may stop early;
// names are kept exactly as read.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "src/json/strict_reader.hpp"

namespace ve::legacy_settings {

// "scheme" (so spelled) and "table", both required.
struct DbTableRef {
  std::string scheme, table;
  bool operator==(const DbTableRef&) const = default;
};

struct CustomDbMappingSettings {
  std::optional<DbTableRef> table, insert_table;
  std::optional<std::string> primary_search, secondary_search, first_name_column, last_name_column, address_column1,
      address_column2, address_column3, city_column, state_column, zip_column, phone_number_column, area_code_column,
      email_column, company_column, instructions_column, descriptions_column, signature_required_column,
      needs_refrigeration_column, reference_column, tracking_number_column;
  bool operator==(const CustomDbMappingSettings&) const = default;
};

json::Read<CustomDbMappingSettings> deserialize_custom_db_mapping_settings(json::Reader& reader);

json::Read<> read_into(json::Reader& reader, DbTableRef& value);
json::Read<> read_into(json::Reader& reader, CustomDbMappingSettings& value);

void to_json(nlohmann::ordered_json& j, const DbTableRef& value);
void to_json(nlohmann::ordered_json& j, const CustomDbMappingSettings& value);

}  // namespace ve::legacy_settings
