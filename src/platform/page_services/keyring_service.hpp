// The page's credential-store service ("keyring"). Only entries whose service is
// the application's identifier are reachable: page script must not read or
// overwrite other programs' secrets.
#pragma once
#include <memory>

#include "src/platform/desktop/credential_store.hpp"
#include "src/platform/shell.hpp"

namespace ve::platform {

std::unique_ptr<PageService> make_keyring_service(std::shared_ptr<CredentialStore> store);

}  // namespace ve::platform
