/*
 * Turns the text of settings.json into one of five typed root views, driven by constant schema
 * tables. A parse_settings_view specialisation hands the text and its root schema to
 * json::parse_record. Where a schema names a member that is itself a record, that member's
 * read_into overload takes over with the record's own schema, so the parse descends one table at a
 * time. The tables hold the key names, their order and which are required; the functions after
 * them only pair a type with its table. Nothing here keeps state between parses.
 */
#include "src/settings/settings_views.hpp"

#include <array>

#include "src/json/record_schema.hpp"
#include "src/settings/bool_or_string.hpp"

namespace ve::settings {

// The nested records' readers, declared before the schemas that read members of
// their types (found there by argument-dependent lookup) and defined after them.
static json::Read<> read_into(json::Reader&, StoredSettings&);
static json::Read<> read_into(json::Reader&, PrimeRXStoredSettings&);
static json::Read<> read_into(json::Reader&, ComputerRXStoredSettings&);
static json::Read<> read_into(json::Reader&, VerboseStoredSettings&);
static json::Read<> read_into(json::Reader&, PioneerStoredSettings&);
static json::Read<> read_into(json::Reader&, StoredCourierSettings&);
static json::Read<> read_into(json::Reader&, StoredPharmacySettings&);
static json::Read<> read_into(json::Reader&, PrimeRXStoredPharmacy&);
static json::Read<> read_into(json::Reader&, ComputerRXStoredPharmacy&);
static json::Read<> read_into(json::Reader&, VerboseStoredPharmacy&);
static json::Read<> read_into(json::Reader&, StoredPioneerApiSettingsForPharmacy&);
static json::Read<> read_into(json::Reader&, StoredPrimeRXPharmacySettings&);
static json::Read<> read_into(json::Reader&, StoredComputerRXPharmacySettings&);
static json::Read<> read_into(json::Reader&, VerbosePharmacySettings&);
static json::Read<> read_into(json::Reader&, StoredLocation&);
static json::Read<> read_into(json::Reader&, StoredLocationDefaults&);

namespace {

using json::field;
// Marks a key whose absence fails the view. A field listed without it leaves the member as its
// struct initialises it, so a missing "deliveryHistory" stays 7.
constexpr auto kRequired = json::Presence::required;

// Records are objects only: the front end never writes the array form.
template <class R, std::size_t N>
constexpr json::Schema<R, N> object_schema(std::string_view name, std::array<json::Field<R>, N> fields) {
  // N is deduced from the array, so adding a key to a table needs no count changed; only R is
  // spelled out by the callers.
  return {name, fields, json::Forms::object};
}

// The root views: one key each, "settings", whose absence is no error.
template <class View>
constexpr auto root_schema(std::string_view name) {
  // {} and {"settings": null} both parse, leaving the optional empty for the reader to judge.
  // {"settings": {}} fails instead, because the settings record of each root view requires at
  // least "pharmacy".
  return object_schema<View>(name, std::array{field<View, &View::settings>("settings")});
}
constexpr auto kStoreFile = root_schema<StoreFile>("StoreFile");
constexpr auto kPrimeRXStoreFile = root_schema<PrimeRXStoreFile>("PrimeRXStoreFile");
constexpr auto kComputerRXStoreFile = root_schema<ComputerRXStoreFile>("ComputerRXStoreFile");
constexpr auto kVerboseStoreFile = root_schema<VerboseStoreFile>("VerboseStoreFile");
constexpr auto kPioneerStoreFile = root_schema<PioneerStoreFile>("PioneerStoreFile");

using S = StoredSettings;
// The order of entries decides which missing key is reported: with "courier" and "location" both
// absent, the message names "courier". A file that has a courier but no location fails as well,
// even for a reader that wants only the courier.
constexpr auto kStoredSettings = object_schema<S>("StoredSettings", std::array{
                                                                        field<S, &S::courier>("courier", kRequired),
                                                                        field<S, &S::pharmacy>("pharmacy", kRequired),
                                                                        field<S, &S::location>("location", kRequired),
                                                                    });

using PRS = PrimeRXStoredSettings;
// "courier" is not declared, so a file without one, or with one of another shape, still parses
// through this view.
constexpr auto kPrimeRXStoredSettings =
    object_schema<PRS>("PrimeRXStoredSettings", std::array{
                                                    field<PRS, &PRS::pharmacy>("pharmacy", kRequired),
                                                    field<PRS, &PRS::location>("location", kRequired),
                                                });

using CRS = ComputerRXStoredSettings;
constexpr auto kComputerRXStoredSettings =
    object_schema<CRS>("ComputerRXStoredSettings", std::array{
                                                       field<CRS, &CRS::pharmacy>("pharmacy", kRequired),
                                                       field<CRS, &CRS::location>("location", kRequired),
                                                   });

using VS = VerboseStoredSettings;
// Neither "location" nor "courier" is declared, so the logging flag can be read from a file where
// those are still missing.
constexpr auto kVerboseStoredSettings =
    object_schema<VS>("VerboseStoredSettings", std::array{
                                                   field<VS, &VS::pharmacy>("pharmacy", kRequired),
                                               });

using PNS = PioneerStoredSettings;
// Shares StoredPharmacySettings with the StoreFile view, so a change to that record's table
// changes what both views accept.
constexpr auto kPioneerStoredSettings =
    object_schema<PNS>("PioneerStoredSettings", std::array{
                                                    field<PNS, &PNS::pharmacy>("pharmacy", kRequired),
                                                });

using C = StoredCourierSettings;
// Required means present, not filled: an empty "apiUrl" parses and reaches the reader as empty
// text.
constexpr auto kStoredCourierSettings =
    object_schema<C>("StoredCourierSettings", std::array{
                                                  field<C, &C::apiUrl>("apiUrl", kRequired),
                                              });

// "settings" before "currentSelection" here, the other way round in the PrimeRx
// and ComputerRx records: the first missing key named differs between the views.
using P = StoredPharmacySettings;
// The nested settings record has only optional keys, so the settings object of any pharmacy system
// fits, provided that "apiUrl", "apiUser" and "apiKey" are text or null where they occur.
constexpr auto kStoredPharmacySettings =
    object_schema<P>("StoredPharmacySettings", std::array{
                                                   field<P, &P::settings>("settings", kRequired),
                                                   field<P, &P::currentSelection>("currentSelection", kRequired),
                                               });

using PP = PrimeRXStoredPharmacy;
// The selection is read as plain text and not compared here. The view also parses when another
// system is selected, so the reader has to check currentSelection before it uses the settings.
constexpr auto kPrimeRXStoredPharmacy =
    object_schema<PP>("PrimeRXStoredPharmacy", std::array{
                                                   field<PP, &PP::currentSelection>("currentSelection", kRequired),
                                                   field<PP, &PP::settings>("settings", kRequired),
                                               });

using CP = ComputerRXStoredPharmacy;
// A settings object written for another system, say with only "primeImportPath", parses here with
// both computer paths empty. Only the value of currentSelection tells that case from a ComputerRx
// setup with no paths entered.
constexpr auto kComputerRXStoredPharmacy =
    object_schema<CP>("ComputerRXStoredPharmacy", std::array{
                                                      field<CP, &CP::currentSelection>("currentSelection", kRequired),
                                                      field<CP, &CP::settings>("settings", kRequired),
                                                  });

using VSP = VerboseStoredPharmacy;
// "currentSelection" is left out on purpose of the flag: it is read for whichever system is
// selected, and even when that key is missing.
constexpr auto kVerboseStoredPharmacy =
    object_schema<VSP>("VerboseStoredPharmacy", std::array{
                                                    field<VSP, &VSP::settings>("settings", kRequired),
                                                });

using PA = StoredPioneerApiSettingsForPharmacy;
// "apiKey" stays subject to the checks of a declared key although its value is not used: a number
// there, or the key given twice, fails the view.
constexpr auto kStoredPioneerApiSettingsForPharmacy =
    object_schema<PA>("StoredPioneerApiSettingsForPharmacy", std::array{
                                                                 field<PA, &PA::apiUrl>("apiUrl"),
                                                                 field<PA, &PA::apiUser>("apiUser"),
                                                                 field<PA, &PA::apiKey>("apiKey"),
                                                             });

using PS = StoredPrimeRXPharmacySettings;
// Missing paths come out as empty text, not as an error. "createNewLine" needs its own field maker
// because it may be stored as a boolean or as text; a plain field would reject the text form and
// fail the whole view.
constexpr auto kStoredPrimeRXPharmacySettings = object_schema<PS>(
    "StoredPrimeRXPharmacySettings", std::array{
                                         field<PS, &PS::primeImportPath>("primeImportPath"),
                                         field<PS, &PS::primeExportPath>("primeExportPath"),
                                         bool_or_string_field<PS, &PS::createNewLine>("createNewLine"),
                                         field<PS, &PS::locationDefaults>("locationDefaults"),
                                     });

using CS = StoredComputerRXPharmacySettings;
// "verboseLogging" is a plain field here, unlike "createNewLine" above: true is accepted, but the
// text "true" is the wrong kind and fails the view.
constexpr auto kStoredComputerRXPharmacySettings = object_schema<CS>(
    "StoredComputerRXPharmacySettings", std::array{
                                            field<CS, &CS::computerImportExportPath>("computerImportExportPath"),
                                            field<CS, &CS::computerSystemDataPath>("computerSystemDataPath"),
                                            field<CS, &CS::locationDefaults>("locationDefaults"),
                                            field<CS, &CS::verboseLogging>("verboseLogging"),
                                        });

using VP = VerbosePharmacySettings;
// Reads the same key as the ComputerRx table but on its own, so a fault in the kind of another
// setting, such as a path, does not stop the flag from being read. A missing key gives false; a
// null fails.
constexpr auto kVerbosePharmacySettings =
    object_schema<VP>("VerbosePharmacySettings", std::array{
                                                     field<VP, &VP::verboseLogging>("verboseLogging"),
                                                 });

using L = StoredLocation;
// Eight keys, checked for presence only: an empty "suite" passes, a missing one fails the view
// that contains the location.
constexpr auto kStoredLocation =
    object_schema<L>("StoredLocation", std::array{
                                           field<L, &L::company>("company", kRequired),
                                           field<L, &L::address1>("address1", kRequired),
                                           field<L, &L::suite>("suite", kRequired),
                                           field<L, &L::city>("city", kRequired),
                                           field<L, &L::state>("state", kRequired),
                                           field<L, &L::zipCode>("zipCode", kRequired),
                                           field<L, &L::contact>("contact", kRequired),
                                           field<L, &L::phoneNumber>("phoneNumber", kRequired),
                                       });

// Every key defaulted: a missing "locationDefaults" reads as an empty object.
using D = StoredLocationDefaults;
// {"refreshRate": 2} gives a rate of 2.0, a deliveryHistory of 7 and two empty texts.
// {"deliveryHistory": null} fails, since a default does not stand in for a null.
constexpr auto kStoredLocationDefaults =
    object_schema<D>("StoredLocationDefaults", std::array{
                                                   field<D, &D::defaultPriceLevelId>("defaultPriceLevelId"),
                                                   field<D, &D::defaultPriceLevelString>("defaultPriceLevelString"),
                                                   field<D, &D::deliveryHistory>("deliveryHistory"),
                                                   field<D, &D::refreshRate>("refreshRate"),
                                               });

}  // namespace

using json::read_record_into;

// A new nested record needs three things in step: a table, a declaration at the top and a
// definition here. Root views have no overload, as parse_record is given their table directly.
static json::Read<> read_into(json::Reader& r, StoredSettings& v) { return read_record_into(r, kStoredSettings, v); }
static json::Read<> read_into(json::Reader& r, PrimeRXStoredSettings& v) {
  return read_record_into(r, kPrimeRXStoredSettings, v);
}
static json::Read<> read_into(json::Reader& r, ComputerRXStoredSettings& v) {
  return read_record_into(r, kComputerRXStoredSettings, v);
}
static json::Read<> read_into(json::Reader& r, VerboseStoredSettings& v) {
  return read_record_into(r, kVerboseStoredSettings, v);
}
static json::Read<> read_into(json::Reader& r, PioneerStoredSettings& v) {
  return read_record_into(r, kPioneerStoredSettings, v);
}
static json::Read<> read_into(json::Reader& r, StoredCourierSettings& v) {
  return read_record_into(r, kStoredCourierSettings, v);
}
// Reached from both StoreFile and PioneerStoreFile.
static json::Read<> read_into(json::Reader& r, StoredPharmacySettings& v) {
  return read_record_into(r, kStoredPharmacySettings, v);
}
static json::Read<> read_into(json::Reader& r, PrimeRXStoredPharmacy& v) {
  return read_record_into(r, kPrimeRXStoredPharmacy, v);
}
static json::Read<> read_into(json::Reader& r, ComputerRXStoredPharmacy& v) {
  return read_record_into(r, kComputerRXStoredPharmacy, v);
}
static json::Read<> read_into(json::Reader& r, VerboseStoredPharmacy& v) {
  return read_record_into(r, kVerboseStoredPharmacy, v);
}
static json::Read<> read_into(json::Reader& r, StoredPioneerApiSettingsForPharmacy& v) {
  return read_record_into(r, kStoredPioneerApiSettingsForPharmacy, v);
}
static json::Read<> read_into(json::Reader& r, StoredPrimeRXPharmacySettings& v) {
  return read_record_into(r, kStoredPrimeRXPharmacySettings, v);
}
static json::Read<> read_into(json::Reader& r, StoredComputerRXPharmacySettings& v) {
  return read_record_into(r, kStoredComputerRXPharmacySettings, v);
}
static json::Read<> read_into(json::Reader& r, VerbosePharmacySettings& v) {
  return read_record_into(r, kVerbosePharmacySettings, v);
}
// Serves the StoreFile, PrimeRx and ComputerRx views, so making a key optional here loosens all
// three.
static json::Read<> read_into(json::Reader& r, StoredLocation& v) { return read_record_into(r, kStoredLocation, v); }
// Reached through the PrimeRx and ComputerRx pharmacy settings only; the other views skip
// "locationDefaults" as an undeclared key.
static json::Read<> read_into(json::Reader& r, StoredLocationDefaults& v) {
  return read_record_into(r, kStoredLocationDefaults, v);
}

// The primary template is declared without a definition, so a further root view links only once it
// has a specialisation like these.
template <>
json::Read<StoreFile> parse_settings_view<StoreFile>(std::string_view text) {
  return json::parse_record(text, kStoreFile);
}
template <>
json::Read<PrimeRXStoreFile> parse_settings_view<PrimeRXStoreFile>(std::string_view text) {
  return json::parse_record(text, kPrimeRXStoreFile);
}
template <>
json::Read<ComputerRXStoreFile> parse_settings_view<ComputerRXStoreFile>(std::string_view text) {
  return json::parse_record(text, kComputerRXStoreFile);
}
// The smallest text that yields true is {"settings": {"pharmacy": {"settings": {"verboseLogging":
// true}}}}: root table, settings, pharmacy, then the flag's own table.
template <>
json::Read<VerboseStoreFile> parse_settings_view<VerboseStoreFile>(std::string_view text) {
  return json::parse_record(text, kVerboseStoreFile);
}
// {"settings": {"pharmacy": {"settings": {}, "currentSelection": "PrimeRX"}}} parses with the
// three API members empty; neither the selected system nor the presence of the API keys is checked
// here.
template <>
json::Read<PioneerStoreFile> parse_settings_view<PioneerStoreFile>(std::string_view text) {
  return json::parse_record(text, kPioneerStoreFile);
}

}  // namespace ve::settings
