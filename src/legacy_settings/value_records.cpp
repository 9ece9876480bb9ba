/*
 * Describes each small settings record once, as a constexpr table of JSON keys, fields and
 * presence rules, and derives three operations from it. The deserialize functions return a fresh
 * record, the read_into overloads fill one that the caller owns, and to_json writes it back. A
 * change to a table therefore alters reading and writing together. Nothing is shared between calls
 * but these constant tables.
 */
#include "src/legacy_settings/value_records.hpp"

#include "src/legacy_settings/record_form.hpp"

namespace ve::legacy_settings {
namespace {

using json::Presence;
constexpr auto kRequired = Presence::required;
constexpr auto kOptional = Presence::optional;

// The key is "default" while the field is called code. PriceLevelDefault and QRCodeSettings use
// the same key for values of other types, so the key alone doesn't tell which record a piece of
// JSON belongs to.
constexpr auto kPharmacySoftware = record_form<PharmacySoftware>(
    "PharmacySoftware", std::array{member<PharmacySoftware, &PharmacySoftware::code>("default", kRequired)});

constexpr auto kApiConfig =
    record_form<ApiConfig>("ApiConfig", std::array{member<ApiConfig, &ApiConfig::url>("url", kRequired)});

using L = LocationConfig;
// The order of entries matters, because a record may also come as a plain array: the fifth value
// is then the zip and the sixth the state. Both are strings, so swapping the two lines would
// exchange them without any error. The tray application's location table has state before zip and
// contact before phone, so its order can't be copied here. Keep this list in step with the
// struct's declaration.
constexpr auto kLocationConfig =
    record_form<L>("LocationConfig", std::array{
                                         member<L, &L::company>("company", kRequired),
                                         member<L, &L::address>("address", kRequired),
                                         member<L, &L::suite>("suite", kRequired),
                                         member<L, &L::city>("city", kRequired),
                                         member<L, &L::zip>("zip", kRequired),
                                         member<L, &L::state>("state", kRequired),
                                         member<L, &L::phone>("phone", kRequired),
                                         member<L, &L::contact>("contact", kRequired),
                                         member<L, &L::printer>("printer", kOptional),
                                         member<L, &L::printer_option>("printerOption", kRequired),
                                         member<L, &L::print_description>("printDescription", kRequired),
                                         member<L, &L::print_special>("printSpecial", kRequired),
                                         member<L, &L::print_flip>("printFlip", kRequired),
                                         member<L, &L::printer_type>("printerType", kRequired),
                                         member<L, &L::label_size>("labelSize", kRequired),
                                         member<L, &L::printer_prog_lang>("printerProgLang", kRequired),
                                     });

// Builds the one-key table for either search record. As search is inherited, &R::search has the
// type of a pointer into SearchSettings, not into R, which is why R is also passed to member by
// itself.
template <class R>
constexpr auto search_form(std::string_view name) {
  return record_form<R>(name, std::array{member<R, &R::search>("search", kRequired)});
}
// Two tables of the same shape, kept apart by record type and name, so that each type can go
// through its own overloads below.
constexpr auto kLibertySettings = search_form<LibertySettings>("LibertySettings");
constexpr auto kPioneerSettings = search_form<PioneerSettings>("PioneerSettings");

using P = PioneerApiSettings;
// In array form the flag comes third, as in ["url", "user", true]. No entry is optional, so an
// object without "verboseLogging" is refused and doesn't fall back to the field's initial false.
constexpr auto kPioneerApiSettings =
    record_form<P>("PioneerApiSettings", std::array{
                                             member<P, &P::api_url>("apiUrl", kRequired),
                                             member<P, &P::api_user>("apiUser", kRequired),
                                             member<P, &P::verbose_logging>("verboseLogging", kRequired),
                                         });

// An empty object is accepted and leaves price_set without a value; written back, it becomes
// {"default": null}, so the key appears even where the input had none.
constexpr auto kPriceLevelDefault = record_form<PriceLevelDefault>(
    "PriceLevelDefault", std::array{member<PriceLevelDefault, &PriceLevelDefault::price_set>("default", kOptional)});

using N = NameRequirements;
// The false initialisers in the struct don't stand in for missing keys: {"firstNameCheck": true}
// alone fails for want of "lastNameCheck".
constexpr auto kNameRequirements =
    record_form<N>("NameRequirements", std::array{
                                           member<N, &N::first_name_check>("firstNameCheck", kRequired),
                                           member<N, &N::last_name_check>("lastNameCheck", kRequired),
                                       });

using Q = QRFields;
// The spelling is mixed on purpose of matching the file: "qrDelimiter" in camel case, the twelve
// positions with underscores. Positions are held as text, not as integers. An empty object reads
// as thirteen absent fields and is written back as thirteen keys with null.
constexpr auto kQRFields = record_form<Q>("QRFields", std::array{
                                                          member<Q, &Q::qr_delimiter>("qrDelimiter", kOptional),
                                                          member<Q, &Q::first_name_pos>("first_name_pos", kOptional),
                                                          member<Q, &Q::last_name_pos>("last_name_pos", kOptional),
                                                          member<Q, &Q::full_name_pos>("full_name_pos", kOptional),
                                                          member<Q, &Q::phone_pos>("phone_pos", kOptional),
                                                          member<Q, &Q::email_pos>("email_pos", kOptional),
                                                          member<Q, &Q::addr1_pos>("addr1_pos", kOptional),
                                                          member<Q, &Q::addr2_pos>("addr2_pos", kOptional),
                                                          member<Q, &Q::city_pos>("city_pos", kOptional),
                                                          member<Q, &Q::state_pos>("state_pos", kOptional),
                                                          member<Q, &Q::zip_pos>("zip_pos", kOptional),
                                                          member<Q, &Q::company_pos>("company_pos", kOptional),
                                                          member<Q, &Q::identifier_pos>("identifier_pos", kOptional),
                                                      });

// The outer key is required though everything inside it is optional: {"default": {}} is accepted,
// {} is not.
constexpr auto kQRCodeSettings = record_form<QRCodeSettings>(
    "QRCodeSettings", std::array{member<QRCodeSettings, &QRCodeSettings::fields>("default", kRequired)});

}  // namespace

// Returns either a complete record or the error, so a caller never sees one that is half filled.
json::Read<PharmacySoftware> deserialize_pharmacy_software(json::Reader& r) {
  return json::read_record(r, kPharmacySoftware.schema);
}
json::Read<ApiConfig> deserialize_api_config(json::Reader& r) { return json::read_record(r, kApiConfig.schema); }
json::Read<LocationConfig> deserialize_location_config(json::Reader& r) {
  return json::read_record(r, kLocationConfig.schema);
}
json::Read<LibertySettings> deserialize_liberty_settings(json::Reader& r) {
  return json::read_record(r, kLibertySettings.schema);
}
json::Read<PioneerSettings> deserialize_pioneer_settings(json::Reader& r) {
  return json::read_record(r, kPioneerSettings.schema);
}
json::Read<PioneerApiSettings> deserialize_pioneer_api_settings(json::Reader& r) {
  return json::read_record(r, kPioneerApiSettings.schema);
}
json::Read<PriceLevelDefault> deserialize_price_level_default(json::Reader& r) {
  return json::read_record(r, kPriceLevelDefault.schema);
}
json::Read<NameRequirements> deserialize_name_requirements(json::Reader& r) {
  return json::read_record(r, kNameRequirements.schema);
}
// Expects the wrapped form {"default": {...}}, while deserialize_qr_fields takes the inner object
// by itself. The two aren't interchangeable: both keys and presence rules differ.
json::Read<QRCodeSettings> deserialize_qr_code_settings(json::Reader& r) {
  return json::read_record(r, kQRCodeSettings.schema);
}
json::Read<QRFields> deserialize_qr_fields(json::Reader& r) { return json::read_record(r, kQRFields.schema); }

// Fills the caller's record in place and reports just success or failure. Use v only after
// success, as a failure may come when some fields have already been read.
json::Read<> read_into(json::Reader& r, PharmacySoftware& v) {
  return json::read_record_into(r, kPharmacySoftware.schema, v);
}
json::Read<> read_into(json::Reader& r, ApiConfig& v) { return json::read_record_into(r, kApiConfig.schema, v); }
json::Read<> read_into(json::Reader& r, LocationConfig& v) {
  return json::read_record_into(r, kLocationConfig.schema, v);
}
// Liberty and Pioneer need an overload each, since a reference to a derived record can't bind to a
// plain SearchSettings and the schemas are tied to the derived types.
json::Read<> read_into(json::Reader& r, LibertySettings& v) {
  return json::read_record_into(r, kLibertySettings.schema, v);
}
json::Read<> read_into(json::Reader& r, PioneerSettings& v) {
  return json::read_record_into(r, kPioneerSettings.schema, v);
}
json::Read<> read_into(json::Reader& r, PioneerApiSettings& v) {
  return json::read_record_into(r, kPioneerApiSettings.schema, v);
}
json::Read<> read_into(json::Reader& r, PriceLevelDefault& v) {
  return json::read_record_into(r, kPriceLevelDefault.schema, v);
}
json::Read<> read_into(json::Reader& r, NameRequirements& v) {
  return json::read_record_into(r, kNameRequirements.schema, v);
}
json::Read<> read_into(json::Reader& r, QRCodeSettings& v) {
  return json::read_record_into(r, kQRCodeSettings.schema, v);
}
json::Read<> read_into(json::Reader& r, QRFields& v) { return json::read_record_into(r, kQRFields.schema, v); }

// These are found by argument-dependent lookup when nlohmann::json converts a record, so they
// belong in the records' namespace. The assignment replaces whatever j held before.
void to_json(ordered_json& j, const PharmacySoftware& v) { j = write_record(kPharmacySoftware, v); }
void to_json(ordered_json& j, const ApiConfig& v) { j = write_record(kApiConfig, v); }
void to_json(ordered_json& j, const LocationConfig& v) { j = write_record(kLocationConfig, v); }
// Liberty and Pioneer both come out as {"search": ...}. Nothing in the output names its type, so
// whoever stores it must keep track of which record it was.
void to_json(ordered_json& j, const LibertySettings& v) { j = write_record(kLibertySettings, v); }
void to_json(ordered_json& j, const PioneerSettings& v) { j = write_record(kPioneerSettings, v); }
void to_json(ordered_json& j, const PioneerApiSettings& v) { j = write_record(kPioneerApiSettings, v); }
void to_json(ordered_json& j, const PriceLevelDefault& v) { j = write_record(kPriceLevelDefault, v); }
void to_json(ordered_json& j, const NameRequirements& v) { j = write_record(kNameRequirements, v); }
// The field layout is nested under "default", so this output has one level more than that of
// QRFields below.
void to_json(ordered_json& j, const QRCodeSettings& v) { j = write_record(kQRCodeSettings, v); }
void to_json(ordered_json& j, const QRFields& v) { j = write_record(kQRFields, v); }

}  // namespace ve::legacy_settings
