/*
 * Builds the export.csv line of one delivered order and appends it to the file. The check and the
 * line building touch no file, so a caller can test an order and record its exact line before
 * anything is written. The append repeats both steps itself, so the recorded and the written line
 * agree as long as the same three values are passed to each.
 */
#include "src/prime_rx/export_line.hpp"

#include "src/platform/files/whole_file.hpp"
#include "src/platform/os_error.hpp"
#include "src/prime_rx/csv_writer.hpp"
#include "src/prime_rx/poll_log.hpp"
#include "src/text/debug_text.hpp"

namespace ve::prime_rx {

std::optional<std::string> unexportable(std::string_view order_id, std::string_view tracking_number,
                                        std::string_view date) {
  // Quoting keeps a comma in its field, but a line break would still split the
  // line, and the pharmacy system reads one order per line.
  const std::pair<std::string_view, std::string_view> fields[] = {
      {"order id", order_id}, {"tracking number", tracking_number}, {"delivery date", date}};
  // Fields are tried in the order listed and the first bad one is named: an order id "12" with a
  // tracking number "94\n00" gives "the tracking number holds a line break".
  for (const auto& [name, value] : fields)
    if (value.find_first_of("\r\n") != std::string_view::npos)
      return "the " + std::string(name) + " holds a line break";
  return std::nullopt;
}

std::string export_line(std::string_view order_id, std::string_view tracking_number, std::string_view date) {
  // This order is the column order of the file. The values 12, 94,00 and 2024-05-01 become
  // 12,"94,00",2024-05-01 and a line feed.
  const std::string_view fields[] = {order_id, tracking_number, date};
  std::string line;
  append_csv_record(line, fields);
  return line;
}

std::filesystem::path export_file(const std::filesystem::path& folder) { return folder / "export.csv"; }

std::expected<void, std::string> append_export_line(const std::filesystem::path& folder, std::string_view order_id,
                                                    std::string_view tracking_number, std::string_view date,
                                                    bool verbose) {
  if (folder.empty()) return std::unexpected(std::string("export path not configured"));
  if (auto refused = unexportable(order_id, tracking_number, date))
    return std::unexpected("Failed to write to export.csv: " + *refused);
  const log::VerboseLog log(kPollerTarget, verbose);
  const auto file = export_file(folder);
  log.info("Filepath for Export: " + text::debug_quoted(file.string()));
  const std::string line = export_line(order_id, tracking_number, date);
  log.info("Writing the following data: " + line);

  auto appended = platform::append_to_file(file, line);
  if (appended) return {};
  const int err = appended.error().code;
  // Only a failure at the open step gets the opening text; a failure at any other step is reported
  // as a failed write.
  if (appended.error().step == platform::FileFailure::Step::Open)
    return std::unexpected("Failed to open export.csv: " + platform::os_error_text(err));
  return std::unexpected("Failed to write to export.csv: " + platform::os_error_text(err));
}

}  // namespace ve::prime_rx
