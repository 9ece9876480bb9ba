/*
 * Stores secrets through libsecret's blocking calls and turns their results into CredentialError.
 * Each operation of the store copies its keys into strings, then runs a lambda through
 * once_more_if_unreachable, which may run it a second time. Inside, a GError becomes an error kind
 * by its domain and code, while an empty result without a GError means that no entry matched.
 * get_text sits on top of any store and adds the UTF-8 check.
 */
#include "src/platform/desktop/credential_store.hpp"

#include <libsecret/secret.h>

#include "src/text/utf8.hpp"

namespace ve::platform {
namespace {

// Without the flag that ignores the schema name, libsecret matches entries by that name as well as
// by the attributes, so changing it would hide the entries already saved. The null name ends the
// attribute list.
const SecretSchema kSchema = {"com.rerovezavivu.verudoraz-evoruduz.credential",
                              SECRET_SCHEMA_NONE,
                              {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                               {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
                               {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                              0,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr};

CredentialError not_found() { return {CredentialError::Kind::NotFound, "No matching entry found in secure storage"}; }

// An unreachable bus, no Secret Service on it, or a locked collection is a store
// we cannot get at; anything else is the store failing.
bool is_no_access(const GError* e) {
  // Codes are numbered separately in each domain, so the domain has to be settled before a code is
  // compared.
  if (e->domain == G_IO_ERROR || e->domain == G_SPAWN_ERROR) return true;
  if (e->domain == SECRET_ERROR) return e->code == SECRET_ERROR_IS_LOCKED;
  if (e->domain != G_DBUS_ERROR) return false;
  switch (e->code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_DISCONNECTED:
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
    case G_DBUS_ERROR_SPAWN_FAILED:
    case G_DBUS_ERROR_UNKNOWN_OBJECT:
      return true;
    default:
      return false;
  }
}

// Takes ownership of the error and frees it, so the caller must not touch it afterwards. The
// message is copied into the result first, without the D-Bus error name that GLib puts in front of
// a remote error.
CredentialError from_gerror(GError* e) {
  g_dbus_error_strip_remote_error(e);
  const bool no_access = is_no_access(e);
  CredentialError out{
      no_access ? CredentialError::Kind::NoStorageAccess : CredentialError::Kind::PlatformFailure,
      std::string(no_access ? "Couldn't access platform secure storage: " : "Platform secure storage failure: ") +
          e->message};
  g_error_free(e);
  return out;
}

// libsecret keeps one connection to the Secret Service for the process, bound to
// the daemon that answered first. When that daemon is gone (restarted, or never
// there) the connection is dropped and the call made once more, so a keyring
// started or restarted while the program runs is found without a restart.
template <class Op>
auto once_more_if_unreachable(Op op) {
  // The operation may run twice, so it must create and release its own resources on each run. A
  // locked collection has the same error kind and is tried again too; a second failure is returned
  // as it is.
  auto result = op();
  if (!result && result.error().kind == CredentialError::Kind::NoStorageAccess) {
    secret_service_disconnect();
    result = op();
  }
  return result;
}

class SecretServiceStore : public CredentialStore {
 public:
  std::expected<SecretBytes, CredentialError> get(std::string_view service, std::string_view user) override {
    // The C calls need NUL-terminated text, which a string_view doesn't promise. The copies live
    // outside the lambda and so serve both attempts.
    const std::string s(service), u(user);
    return once_more_if_unreachable([&]() -> std::expected<SecretBytes, CredentialError> {
      GError* error = nullptr;
      SecretValue* value = secret_password_lookup_binary_sync(&kSchema, nullptr, &error, "service", s.c_str(),
                                                              "username", u.c_str(), nullptr);
      // The error comes first: a null value alone can't tell a failed lookup from a missing entry.
      if (error) return std::unexpected(from_gerror(error));
      if (!value) return std::unexpected(not_found());
      gsize size = 0;
      const auto* data = reinterpret_cast<const std::uint8_t*>(secret_value_get(value, &size));
      // The bytes belong to the value, so they are copied before it is released. The length comes
      // from libsecret, so a secret may contain zero bytes.
      SecretBytes out(data, data + size);
      secret_value_unref(value);
      return out;
    });
  }

  std::expected<void, CredentialError> set(std::string_view service, std::string_view user,
                                           std::span<const std::uint8_t> secret) override {
    const std::string s(service), u(user);
    // The name that keyring programs show for the entry: user "alice" and service "mail" give
    // "alice (mail)". Lookups don't use it.
    const std::string label = u + " (" + s + ")";
    return once_more_if_unreachable([&]() -> std::expected<void, CredentialError> {
      SecretValue* value = secret_value_new(reinterpret_cast<const gchar*>(secret.data()),
                                            static_cast<gssize>(secret.size()), "application/octet-stream");
      GError* error = nullptr;
      secret_password_store_binary_sync(&kSchema, SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr, &error,
                                        "service", s.c_str(), "username", u.c_str(), nullptr);
      // Released before the error is checked, so both outcomes free it; a second attempt builds a
      // new value.
      secret_value_unref(value);
      if (error) return std::unexpected(from_gerror(error));
      return {};
    });
  }

  std::expected<void, CredentialError> remove(std::string_view service, std::string_view user) override {
    const std::string s(service), u(user);
    return once_more_if_unreachable([&]() -> std::expected<void, CredentialError> {
      GError* error = nullptr;
      const gboolean removed =
          secret_password_clear_sync(&kSchema, nullptr, &error, "service", s.c_str(), "username", u.c_str(), nullptr);
      if (error) return std::unexpected(from_gerror(error));
      // False without an error means nothing matched, so removing a missing entry is reported as
      // NotFound, not as success.
      if (!removed) return std::unexpected(not_found());
      return {};
    });
  }
};

}  // namespace

// The store's own errors pass through unchanged; BadEncoding arises only here, after a successful
// read, and get still returns such a secret as bytes.
std::expected<std::string, CredentialError> get_text(CredentialStore& store, std::string_view service,
                                                     std::string_view user) {
  auto bytes = store.get(service, user);
  if (!bytes) return std::unexpected(bytes.error());
  std::string text(bytes->begin(), bytes->end());
  if (!text::is_utf8(text))
    return std::unexpected(CredentialError{CredentialError::Kind::BadEncoding, "Data is not UTF-8 encoded"});
  return text;
}

// The store object has no fields and the connection belongs to libsecret, so separate stores in a
// process share it, and a disconnect by one affects the others.
std::shared_ptr<CredentialStore> secret_service_store() { return std::make_shared<SecretServiceStore>(); }

}  // namespace ve::platform
