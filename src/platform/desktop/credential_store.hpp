// The desktop's credential store as the system's code sees it: one secret per
// (service, user) pair. Used by the page's keyring service and the backend's
// settings readers alike.
#pragma once
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ve::platform {

using SecretBytes = std::vector<std::uint8_t>;

struct CredentialError {
  enum class Kind {
    NotFound,         // "No matching entry found in secure storage"
    NoStorageAccess,  // "Couldn't access platform secure storage: ..."
    PlatformFailure,  // "Platform secure storage failure: ..."
    BadEncoding,      // "Data is not UTF-8 encoded"
  };
  Kind kind;
  std::string message;  // the whole text shown to the user, as in the comments above
};

// Every call may block on the desktop bus: call from a task, never the UI thread.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  virtual std::expected<SecretBytes, CredentialError> get(std::string_view service, std::string_view user) = 0;
  // Replaces the entry's secret when the entry exists.
  virtual std::expected<void, CredentialError> set(std::string_view service, std::string_view user,
                                                   std::span<const std::uint8_t> secret) = 0;
  virtual std::expected<void, CredentialError> remove(std::string_view service, std::string_view user) = 0;
};

// The secret as UTF-8 text.
std::expected<std::string, CredentialError> get_text(CredentialStore& store, std::string_view service,
                                                     std::string_view user);

// The Secret Service of the user's session (libsecret). Entries carry the schema
// "com.rerovezavivu.verudoraz-evoruduz.credential" with the string attributes
// "service" and "username"; they go to the default collection.
std::shared_ptr<CredentialStore> secret_service_store();

}  // namespace ve::platform
