/*
 * Holds the one table that ties the PrimeRx keys to the record's members, and reads lines through
 * it. The object form looks a key up in the table and the array form goes by the table's order, so
 * an entry's place matters as much as its name. The readers differ in how much they take: the
 * members alone, the value with its brackets, or a whole line. The table is constant, so they
 * share no changing state.
 */
#include "src/legacy/prime_rx_order_record.hpp"

#include <array>

namespace ve::legacy {
namespace {

using Record = LegacyPrimeRXOrderRecord;

// Record is named outright because a pointer to an inherited member, such as &Record::description,
// has a type that names LegacyOrderFields, not the record. No Presence is passed, unlike in the
// PioneerRx table: a null here fails the line instead of leaving the default.
template <auto Member>
constexpr LegacyPrimeRXField key(std::string_view name) {
  return json::field<Record, Member>(name);
}

// Declaration order: the order of the values in the array form.
constexpr json::Schema kSchema{
    "LegacyPrimeRXOrderRecord",
    std::array{
        key<&Record::order_id>("OrderId"),
        key<&Record::description>("Description"),
        key<&Record::rx_list>("RxList"),
        key<&Record::reference_number>("ReferenceNumber"),
        key<&Record::price_set_text>("PriceSetText"),
        key<&Record::price_set_id>("PriceSetId"),
        key<&Record::refrigerated>("Refrigerated"),
        key<&Record::declared_value>("DeclaredValue"),
        key<&Record::collection_location_contact_name>("CollectionLocationContactName"),
        key<&Record::collection_location_company_name>("CollectionLocationCompanyName"),
        key<&Record::collection_location_address_line_1>("CollectionLocationAddressLine1"),
        key<&Record::collection_location_address_line_2>("CollectionLocationAddressLine2"),
        key<&Record::collection_location_city>("CollectionLocationCity"),
        key<&Record::collection_location_state>("CollectionLocationState"),
        key<&Record::collection_location_postal_code>("CollectionLocationPostalCode"),
        key<&Record::collection_location_country>("CollectionLocationCountry"),
        key<&Record::collection_location_comments>("CollectionLocationComments"),
        key<&Record::collection_location_email>("CollectionLocationEmail"),
        key<&Record::collection_location_phone>("CollectionLocationPhone"),
        key<&Record::collection_location_category>("CollectionLocationCategory"),
        key<&Record::collection_location_latitude_longitude>("CollectionLocationLatitudeLongitude"),
        key<&Record::delivery_location_contact_name>("DeliveryLocationContactName"),
        key<&Record::delivery_location_company_name>("DeliveryLocationCompanyName"),
        key<&Record::delivery_location_address_line_1>("DeliveryLocationAddressLine1"),
        key<&Record::delivery_location_address_line_2>("DeliveryLocationAddressLine2"),
        key<&Record::delivery_location_city>("DeliveryLocationCity"),
        key<&Record::delivery_location_state>("DeliveryLocationState"),
        key<&Record::delivery_location_postal_code>("DeliveryLocationPostalCode"),
        key<&Record::delivery_location_country>("DeliveryLocationCountry"),
        key<&Record::delivery_location_comments>("DeliveryLocationComments"),
        key<&Record::delivery_location_email>("DeliveryLocationEmail"),
        key<&Record::delivery_location_phone>("DeliveryLocationPhone"),
        key<&Record::delivery_location_category>("DeliveryLocationCategory"),
        key<&Record::delivery_location_latitude_longitude>("DeliveryLocationLatitudeLongitude"),
        key<&Record::collection_signature_required>("CollectionSignatureRequired"),
        key<&Record::delivery_signature_required>("DeliverySignatureRequired"),
        key<&Record::suppress_user_notification>("SuppressUserNotification"),
        key<&Record::tracking_number>("TrackingNumber"),
        key<&Record::status>("Status"),
        key<&Record::created_date>("CreatedDate"),
        key<&Record::delivery_date>("DeliveryDate"),
        key<&Record::zip_service_area>("ZipServiceArea"),
        key<&Record::comments>("comments"),
        key<&Record::notes>("Notes"),
        key<&Record::document_id>("_id"),
    }};

// 41 shared fields and 4 of the record's own make 45, the size LegacyPrimeRXSchema fixes in the
// header. This catches a missing or extra entry but not two swapped ones: exchanging two text
// entries still compiles and misplaces their values in the array form.
static_assert(kSchema.fields().size() == 45);

}  // namespace

// kSchema has static storage, so the reference stays valid for the whole program.
const LegacyPrimeRXSchema& legacy_prime_rx_schema() noexcept { return kSchema; }

// Case counts: "comments" is found, "Comments" is not.
const LegacyPrimeRXField* match_legacy_prime_rx_field(std::string_view key) noexcept { return kSchema.match(key); }

// The caller has to follow this with close_object, since the '}' is still to be taken.
json::Read<Record> read_legacy_prime_rx_record(json::Reader& reader) { return json::read_object_body(reader, kSchema); }

json::Read<Record> deserialize_legacy_prime_rx_order_record(json::Reader& reader) {
  return json::read_record(reader, kSchema);
}

json::Read<Record> json_parse_legacy_prime_rx_order(std::string_view line) { return json::parse_record(line, kSchema); }

}  // namespace ve::legacy
