/*
 * Turns the page's arguments into one import run and its answer. The two records are decoded
 * through tables that pair each key with a member, the path is checked and adjusted, and only then
 * is the database opened and the import run. Arguments are read one by one, and the first wrong
 * one ends the call with its own text. The outcome is handed to note_import_outcome whatever it
 * was, while the page gets only the inserted rows.
 */
#include "src/prime_rx/process_csv_files.hpp"

#include <filesystem>

#include "src/db/local_database.hpp"
#include "src/platform/page_services/record_decode.hpp"
#include "src/prime_rx/import_csv.hpp"
#include "src/prime_rx/import_refusal.hpp"
#include "src/prime_rx/import_run.hpp"

namespace ve::prime_rx {
namespace {

using platform::assign;
using platform::decode_text;
using platform::RecordField;

// The member is a template argument, so the lambda needs no capture and one template serves both
// tables. It decodes the value as text, assigns it to that member and passes on what assign
// reports.
template <auto Member, class R>
constexpr RecordField<R> text_field(std::string_view key) {
  return {key, [](const nlohmann::json& v, R& r) { return assign(r.*Member, decode_text(v)); }};
}

// The order counts as much as the keys, because a record sent as an array is matched by position:
// its third string is the suite. Moving an entry changes how such arrays are read.
const std::array<RecordField<settings::StoredLocation>, 8> kLocationFields = {{
    text_field<&settings::StoredLocation::company, settings::StoredLocation>("company"),
    text_field<&settings::StoredLocation::address1, settings::StoredLocation>("address1"),
    text_field<&settings::StoredLocation::suite, settings::StoredLocation>("suite"),
    text_field<&settings::StoredLocation::city, settings::StoredLocation>("city"),
    text_field<&settings::StoredLocation::state, settings::StoredLocation>("state"),
    text_field<&settings::StoredLocation::zipCode, settings::StoredLocation>("zipCode"),
    text_field<&settings::StoredLocation::contact, settings::StoredLocation>("contact"),
    text_field<&settings::StoredLocation::phoneNumber, settings::StoredLocation>("phoneNumber"),
}};

const std::array<RecordField<DefaultData>, 2> kDefaultFields = {{
    text_field<&DefaultData::defaultPriceLevelId, DefaultData>("defaultPriceLevelId"),
    text_field<&DefaultData::defaultPriceLevelString, DefaultData>("defaultPriceLevelString"),
}};

// The page builds the path as folder + "\import.csv", the other system's rule; on
// this one that would name a file "folder\import.csv". Only the full path of a
// file called import.csv is ever read, archived and rewritten, so a page cannot
// point the rewrite at another file.
std::expected<std::string, std::string> import_file_path(std::string path) {
  // Kept as the page sent it, since path may be altered on the next line and the refusal quotes
  // the original.
  const std::string given = path;
  // Only the last separator is changed, and only if it is a backslash: "/data/rx\import.csv"
  // becomes "/data/rx/import.csv", while a backslash further left stays part of a folder name.
  if (const std::size_t cut = path.find_last_of("/\\"); cut != std::string::npos && path[cut] == '\\') path[cut] = '/';
  const std::filesystem::path file(path);
  if (!file.is_absolute() || !is_import_file_name(file.filename().string()))
    return std::unexpected("process_csv_files reads only the full path of a file named import.csv, not: " + given);
  return path;
}

}  // namespace

platform::Decoded<settings::StoredLocation> decode_location_data(const nlohmann::json& value) {
  // The record keeps the name its refusals have always given it.
  return platform::decode_record(value, "struct LocationData", kLocationFields);
}

platform::Decoded<DefaultData> decode_default_data(const nlohmann::json& value) {
  return platform::decode_record(value, "struct DefaultData", kDefaultFields);
}

commands::CommandResult process_csv_files(const commands::ArgReader& args) {
  auto file_path = args.text("filePath");
  if (!file_path) return std::unexpected(file_path.error());
  auto location = args.record("locationData", decode_location_data);
  if (!location) return std::unexpected(location.error());
  auto defaults = args.record("defaultData", decode_default_data);
  if (!defaults) return std::unexpected(defaults.error());
  auto add_new_line = args.boolean("addNewLine");
  if (!add_new_line) return std::unexpected(add_new_line.error());
  auto verbose = args.boolean("verboseLogging");
  if (!verbose) return std::unexpected(verbose.error());
  auto path = import_file_path(std::move(*file_path));
  if (!path) return std::unexpected(path.error());

  auto database = db::open_database(db::get_database_url(*args.app()));
  if (!database) return std::unexpected(database.error().message);
  // From here on the call no longer rejects. A refused file shows in the noted outcome, and the
  // page is answered with whatever outcome.inserted holds.
  const auto outcome = import_prime_file(*path, *location, *defaults, *database, *add_new_line, *verbose);
  note_import_outcome(*args.app(), *path, outcome);
  nlohmann::ordered_json answer = nlohmann::ordered_json::array();
  for (const DeliveryRecord& row : outcome.inserted) answer.push_back(row);
  return answer;
}

}  // namespace ve::prime_rx
