// The error of the courier client and of the pollers' database and upload steps.
// It reaches only log lines, in its display form.
#pragma once
#include <string>

namespace ve::poller {

struct PollerError {
  enum class Kind { DatabaseError, FileSystemError, ApiError };
  Kind kind = Kind::ApiError;
  std::string message;
  bool operator==(const PollerError&) const = default;
};

inline PollerError api_error(std::string message) { return {PollerError::Kind::ApiError, std::move(message)}; }

// "Database error: …", "File system error: …", "API error: …".
std::string display_poller_error(const PollerError& error);

}  // namespace ve::poller
