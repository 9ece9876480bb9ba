/*
 * Answers the page's requests for legacy settings by turning each reader's outcome, value or
 * SettingsError alike, into one JSON response. Both detections look up the roaming folder afresh
 * per call, while the password command first needs two text arguments.
 */
#include "src/legacy_settings/commands.hpp"

#include "src/commands/command_response.hpp"
#include "src/legacy_settings/desktop_settings_reader.hpp"
#include "src/legacy_settings/legacy_files.hpp"
#include "src/legacy_settings/legacy_password.hpp"
#include "src/legacy_settings/tray_settings_reader.hpp"
#include "src/platform/desktop/credential_store.hpp"

namespace ve::legacy_settings {

using commands::CommandResponse;
using settings::SettingsError;

commands::CommandResult detect_old_settings(const commands::ArgReader&) {
  return CommandResponse<DesktopSettingsDetection, SettingsError>(read_legacy_settings(roaming_folder())).to_json();
}

commands::CommandResult detect_old_settings_lumo_tray(const commands::ArgReader&) {
  return CommandResponse<TraySettingsDetection, SettingsError>(read_legacy_tray_settings(roaming_folder())).to_json();
}

commands::CommandResult get_legacy_password(const commands::ArgReader& args) {
  const auto target = args.text("target");
  // A missing or unusable argument is returned as the command's own failure, outside the
  // CommandResponse that carries a SettingsError. The store is opened only after both arguments
  // have passed.
  if (!target) return std::unexpected(target.error());
  const auto user = args.text("user");
  if (!user) return std::unexpected(user.error());
  return CommandResponse<std::string, SettingsError>(
             lookup_legacy_password(*platform::secret_service_store(), *target, *user))
      .to_json();
}

}  // namespace ve::legacy_settings
