/*
 * Checks the ticket and the folder before building the line, so a refused order leaves no payment
 * file behind.
 */
#include "src/computer_rx/fulfil_payment_file.hpp"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "src/platform/files/atomic_file.hpp"

namespace ve::computer_rx {
namespace {

bool usable_in_file_name(std::string_view ticket) {
  return !ticket.empty() && std::ranges::none_of(ticket, [](char c) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there,
    // compare below 0x20 and be refused.
    const auto byte = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F;
  });
}

// The amount is text and just gets a minus in front: "12.50" becomes "-12.50", "0.0" becomes
// "-0.0".
std::string payment_file_content(std::string_view ticket, std::string_view amount, std::string_view date) {
  return fmt::format("{}\t3\tLUMO OVERNIGHT\t{}\t-{}", ticket, date, amount);
}

}  // namespace

std::expected<void, std::string> write_payment_file(std::string_view folder, std::string_view ticket,
                                                    std::string_view amount, std::string_view date) {
  if (!usable_in_file_name(ticket))
    return std::unexpected(std::string("the ticket number is empty or holds a path separator or control character"));
  // With an error code the check answers false instead of throwing, so a file system error is also
  // reported as a missing folder.
  std::error_code ec;
  if (!std::filesystem::is_directory(std::filesystem::path(folder), ec))
    return std::unexpected(fmt::format("the import/export folder {} does not exist", folder));
  return platform::write_file_atomically(fmt::format("{}/PAYMENT{}.TXT", folder, ticket),
                                         payment_file_content(ticket, amount, date));
}

}  // namespace ve::computer_rx
