// export.csv, the file through which the PrimeRx pharmacy system learns of
// deliveries: one line per delivered order, "order id,tracking number,delivery
// date" and a line feed, appended, never a header. Ordinary values go as they
// are; a value holding a comma or a quote is quoted (quotes doubled), so it
// cannot shift the columns, and a value holding a line break is refused, so
// every order is one physical line.
#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ve::prime_rx {

// Why export.csv can never take this order's line ("the order id holds a line
// break"), or nothing when it can. An order's id and tracking number do not
// change and its date is checked to be a date first, so every later pass would
// be refused the same way.
std::optional<std::string> unexportable(std::string_view order_id, std::string_view tracking_number,
                                        std::string_view date);

// The line as it is written, line feed included.
std::string export_line(std::string_view order_id, std::string_view tracking_number, std::string_view date);

// "export.csv" in `folder`.
std::filesystem::path export_file(const std::filesystem::path& folder);

// Appends the order's line to export.csv in `folder`, creating the file when it is
// missing. An empty folder is refused ("export path not configured") rather than
// taken as the working folder. "Failed to open export.csv: …" or "Failed to write
// to export.csv: …" otherwise (also for a value with a line break); a failed
// write leaves no part of the line behind, and a line written is on disk.
// Logs the file and the line when `verbose`.
std::expected<void, std::string> append_export_line(const std::filesystem::path& folder, std::string_view order_id,
                                                    std::string_view tracking_number, std::string_view date,
                                                    bool verbose);

}  // namespace ve::prime_rx
