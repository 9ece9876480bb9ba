/*
 * Rethrows the stored exception to sort it by type; the pointer must not be null.
 */
#include "src/platform/runtime/exception_text.hpp"

namespace ve::platform {

std::string exception_text(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace ve::platform
