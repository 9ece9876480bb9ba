/*
 * Ties the eleven parts of the old settings file to their keys in one table, used for parsing as
 * well as for writing. Each part that is a record is read and written by its own type's functions,
 * so this code holds just the top level.
 */
#include "src/legacy_settings/old_settings.hpp"

#include "src/legacy_settings/record_form.hpp"

namespace ve::legacy_settings {
namespace {

using json::Presence;
constexpr auto kRequired = Presence::required;
constexpr auto kOptional = Presence::optional;

using S = OldSettings;
// Line order is both the position in the array form and the order of output: "db" is the second
// value. Only "pharmacySoftware", "api" and "loc" must be present.
constexpr auto kOldSettings =
    record_form<S>("OldSettings", std::array{
                                      member<S, &S::pharmacy_software>("pharmacySoftware", kRequired),
                                      member<S, &S::db>("db", kOptional),
                                      member<S, &S::api>("api", kRequired),
                                      member<S, &S::loc>("loc", kRequired),
                                      member<S, &S::liberty>("liberty", kOptional),
                                      member<S, &S::pioneer>("pioneer", kOptional),
                                      member<S, &S::custom_db_mapping>("customDbMapping", kOptional),
                                      member<S, &S::pioneer_api_settings>("pioneerApiSettings", kOptional),
                                      member<S, &S::price_level_default>("priceLevelDefault", kOptional),
                                      member<S, &S::name_req>("nameReq", kOptional),
                                      member<S, &S::qr>("qr", kOptional),
                                  });

}  // namespace

// An optional part may be missing, but one that is present and malformed fails the whole file.
json::Read<OldSettings> parse_old_settings(std::string_view text) {
  return json::parse_record(text, kOldSettings.schema);
}

void to_json(ordered_json& j, const OldSettings& value) { j = write_record(kOldSettings, value); }

}  // namespace ve::legacy_settings
