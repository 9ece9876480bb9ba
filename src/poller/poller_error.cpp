/*
 * Puts the prefix for the error's kind before its message; ApiError leaves the switch to share the
 * final return.
 */
#include "src/poller/poller_error.hpp"

namespace ve::poller {

std::string display_poller_error(const PollerError& error) {
  switch (error.kind) {
    case PollerError::Kind::DatabaseError:
      return "Database error: " + error.message;
    case PollerError::Kind::FileSystemError:
      return "File system error: " + error.message;
    case PollerError::Kind::ApiError:
      break;
  }
  return "API error: " + error.message;
}

}  // namespace ve::poller
