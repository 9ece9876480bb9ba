/*
 * Reads and writes the column mapping through two constant tables, one for a table reference and
 * one for the whole mapping. Each table pairs a JSON key with a struct field, and the same table
 * drives both directions, so a key cannot differ between reading and writing. The mapping's two
 * table references are nested records, which go through the overloads for DbTableRef at the end.
 */
#include "src/legacy_settings/custom_db_mapping.hpp"

#include "src/legacy_settings/record_form.hpp"

namespace ve::legacy_settings {
namespace {

using json::Presence;

// Unlike the mapping around it, a reference has no optional half: an object with "scheme" but no
// "table" fails to read instead of leaving the name empty.
constexpr auto kDbTableRef =
    record_form<DbTableRef>("DbTableRef", std::array{
                                              member<DbTableRef, &DbTableRef::scheme>("scheme", Presence::required),
                                              member<DbTableRef, &DbTableRef::table>("table", Presence::required),
                                          });

using C = CustomDbMappingSettings;
// Shortens the table below to a field and its key. No separate output key is passed, so each
// column is written back under the key it was read from.
template <auto M>
constexpr Member<C> column(std::string_view key) {
  // The presence is the same for all columns, so a mapping that names only a few of them is still
  // accepted and the others stay without a value.
  return member<C, M>(key, Presence::defaulted);
}

// "phoneNumberColumn" comes before "areaCodeColumn": the array form depends on it.
constexpr auto kMapping =
    record_form<C>("CustomDbMappingSettings", std::array{
                                                  column<&C::table>("table"),
                                                  column<&C::insert_table>("insertTable"),
                                                  column<&C::primary_search>("primarySearch"),
                                                  column<&C::secondary_search>("secondarySearch"),
                                                  column<&C::first_name_column>("firstNameColumn"),
                                                  column<&C::last_name_column>("lastNameColumn"),
                                                  column<&C::address_column1>("addressColumn1"),
                                                  column<&C::address_column2>("addressColumn2"),
                                                  column<&C::address_column3>("addressColumn3"),
                                                  column<&C::city_column>("cityColumn"),
                                                  column<&C::state_column>("stateColumn"),
                                                  column<&C::zip_column>("zipColumn"),
                                                  column<&C::phone_number_column>("phoneNumberColumn"),
                                                  column<&C::area_code_column>("areaCodeColumn"),
                                                  column<&C::email_column>("emailColumn"),
                                                  column<&C::company_column>("companyColumn"),
                                                  column<&C::instructions_column>("instructionsColumn"),
                                                  column<&C::descriptions_column>("descriptionsColumn"),
                                                  column<&C::signature_required_column>("signatureRequiredColumn"),
                                                  column<&C::needs_refrigeration_column>("needsRefrigerationColumn"),
                                                  column<&C::reference_column>("referenceColumn"),
                                                  column<&C::tracking_number_column>("trackingNumberColumn"),
                                              });

// The array takes its size from the list, so a line dropped by accident would still compile
// without this check. It counts table lines, not struct fields: a new field needs its own line
// above and a new total here. In the array form, value 13 is the phone number column and value 14
// the area code column, so a line inserted in the middle shifts all later ones.
static_assert(kMapping.schema.fields().size() == 22);

}  // namespace

// Returns a fresh record, whereas the overloads below fill one that the caller already holds.
json::Read<CustomDbMappingSettings> deserialize_custom_db_mapping_settings(json::Reader& r) {
  return json::read_record(r, kMapping.schema);
}

json::Read<> read_into(json::Reader& r, DbTableRef& v) { return json::read_record_into(r, kDbTableRef.schema, v); }
json::Read<> read_into(json::Reader& r, CustomDbMappingSettings& v) {
  return json::read_record_into(r, kMapping.schema, v);
}

// The record writer reaches this overload for the two nested table references, and writes null
// itself when a reference is absent.
void to_json(ordered_json& j, const DbTableRef& v) { j = write_record(kDbTableRef, v); }
void to_json(ordered_json& j, const CustomDbMappingSettings& v) { j = write_record(kMapping, v); }

}  // namespace ve::legacy_settings
