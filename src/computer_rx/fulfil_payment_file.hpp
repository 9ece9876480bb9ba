// The payment file of a delivered ComputerRx order, "PAYMENT{ticket}.TXT" in the
// import/export folder, which the pharmacy system picks up: one line of five
// tab-separated fields and no line end.
#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace ve::computer_rx {

// "{ticket}\t3\tLUMO OVERNIGHT\t{date}\t-{amount}". The ticket number comes from
// the pharmacy's files: empty, or holding a path separator or a control character
// (NUL cuts a C path short), it is refused, since it would name another file.
// Writes "{folder}/PAYMENT{ticket}.TXT" under a temporary name first and renames
// it, so the pharmacy never reads half a file. The folder must exist: a share that
// is not mounted must not get a new folder in its place.
std::expected<void, std::string> write_payment_file(std::string_view folder, std::string_view ticket,
                                                    std::string_view amount, std::string_view date);

}  // namespace ve::computer_rx
