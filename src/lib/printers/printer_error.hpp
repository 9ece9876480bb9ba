// The error of the printer commands, reported to the page inside the command's
// result envelope.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace ve::printers {

struct PrinterError {
  enum class Kind { Discovery, TempFile, PrintFailed };
  Kind kind = Kind::Discovery;
  std::string message;

  bool operator==(const PrinterError&) const = default;
};

void to_json(nlohmann::ordered_json& j, const PrinterError& error);

}  // namespace ve::printers
