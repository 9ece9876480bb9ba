/*
 * Ties JSON keys to the fields of four records in constexpr tables and runs both reading and
 * writing from those tables, so a key is named in one place. The parse functions take a whole
 * file's text, the read_into overloads fill a record from a reader already in use, and to_json
 * builds the output object. The tables hold no changing state, so calls need no particular order.
 */
#include "src/legacy_settings/tray_records.hpp"

#include "src/legacy_settings/lenient_values.hpp"
#include "src/legacy_settings/record_form.hpp"

namespace ve::legacy_settings {
namespace {

using json::Presence;
constexpr auto kRequired = Presence::required;
constexpr auto kDefaulted = Presence::defaulted;

using D = OldLumoTrayDefaults;
// Both integers name their own reader instead of taking the one that goes with the field's type,
// because the file may hold them as a number or as text. With the four keys required, a missing
// "daysCheck" is a parse error and not a 0.
constexpr auto kDefaults = record_form<D>(
    "OldLumoTrayDefaults", std::array{
                               member<D, &D::price>("price", kRequired),
                               member_read_by<D, &D::comp_rx_cron>(
                                   &read_i32_from_number_or_text_member<D, &D::comp_rx_cron>, "CompRxCron", kRequired),
                               member_read_by<D, &D::days_check>(
                                   &read_i32_from_number_or_text_member<D, &D::days_check>, "daysCheck", kRequired),
                               member<D, &D::text>("text", kRequired),
                           });

using L = OldLumoTrayLocation;
// A location lacking even "suite" fails to parse and doesn't come back with an empty field.
// read_legacy_tray_settings then drops the whole record, so one missing key costs the other seven
// values too.
constexpr auto kLocation = record_form<L>("OldLumoTrayLocation", std::array{
                                                                     member<L, &L::company>("company", kRequired),
                                                                     member<L, &L::address>("address", kRequired),
                                                                     member<L, &L::suite>("suite", kRequired),
                                                                     member<L, &L::city>("city", kRequired),
                                                                     member<L, &L::state>("state", kRequired),
                                                                     member<L, &L::zip>("zip", kRequired),
                                                                     member<L, &L::contact>("contact", kRequired),
                                                                     member<L, &L::phone>("phone", kRequired),
                                                                 });

using P = OldLumoTrayPrinter;
constexpr auto kPrinter =
    record_form<P>("OldLumoTrayPrinter", std::array{
                                             member<P, &P::printer_type>("printerType", kRequired),
                                             member<P, &P::print_size>("printSize", kRequired),
                                             member<P, &P::printer>("printer", kRequired),
                                         });

using S = OldLumoTraySettings;
// The first key is the one looked up in the file, the last argument the one written back.
// Correcting the spelling of "softwareTpye" would leave the one required key unfound and fail the
// parse. An incomplete "printer" object inside this text fails the main file, whereas a broken
// printerData.json merely leaves the printer absent.
constexpr auto kSettings = record_form<S>(
    "OldLumoTraySettings",
    std::array{
        member<S, &S::software_type>("softwareTpye", kRequired, "softwareType"),
        member<S, &S::file_path>("filePath", kDefaulted),
        member<S, &S::system_file_path>("systemFilePath", kDefaulted),
        member<S, &S::prime_import_file_path>("PrimeImportFilePath", kDefaulted, "primeImportFilePath"),
        member<S, &S::prime_export_file_path>("PrimeExportFilePath", kDefaulted, "primeExportFilePath"),
        member<S, &S::api_url>("apiUrl", kDefaulted),
        member<S, &S::api_token>("apiToken", kDefaulted),
        member_read_by<S, &S::new_line>(&read_flag_or_text_member<S, &S::new_line>, "newLine", kDefaulted),
        // Read and checked, then replaced by the three other files.
        member<S, &S::defaults>("defaults", kDefaulted),
        member<S, &S::location>("location", kDefaulted),
        member<S, &S::printer>("printer", kDefaulted),
    });

}  // namespace

// The result still carries any nested records found in this text; read_legacy_tray_settings
// overwrites the three of them afterwards.
json::Read<OldLumoTraySettings> parse_tray_settings(std::string_view text) {
  return json::parse_record(text, kSettings.schema);
}
json::Read<OldLumoTrayDefaults> parse_tray_defaults(std::string_view text) {
  return json::parse_record(text, kDefaults.schema);
}
json::Read<OldLumoTrayLocation> parse_tray_location(std::string_view text) {
  return json::parse_record(text, kLocation.schema);
}
json::Read<OldLumoTrayPrinter> parse_tray_printer(std::string_view text) {
  return json::parse_record(text, kPrinter.schema);
}

// Overloads are chosen by the type of v, which picks the schema. OldLumoTraySettings has none,
// since no record here holds it as a member.
json::Read<> read_into(json::Reader& r, OldLumoTrayDefaults& v) {
  return json::read_record_into(r, kDefaults.schema, v);
}
json::Read<> read_into(json::Reader& r, OldLumoTrayLocation& v) {
  return json::read_record_into(r, kLocation.schema, v);
}
json::Read<> read_into(json::Reader& r, OldLumoTrayPrinter& v) { return json::read_record_into(r, kPrinter.schema, v); }

// nlohmann::json finds these by argument-dependent lookup, so they must stay in the namespace of
// the records. The ordered type keeps keys as inserted, where the plain json type would sort them.
void to_json(ordered_json& j, const OldLumoTrayDefaults& v) { j = write_record(kDefaults, v); }
void to_json(ordered_json& j, const OldLumoTrayLocation& v) { j = write_record(kLocation, v); }
void to_json(ordered_json& j, const OldLumoTrayPrinter& v) { j = write_record(kPrinter, v); }
void to_json(ordered_json& j, const OldLumoTraySettings& v) { j = write_record(kSettings, v); }

}  // namespace ve::legacy_settings
