/*
 * Makes sure two lookup files are present in the configured system-data folder.
 * check_if_computer_files_exist reads the settings and passes each name to ensure_lookup_file,
 * which looks for the file first and creates an empty one only when it finds none. Failures go to
 * the log instead of the caller.
 */
#include "src/computer_rx/check_files.hpp"

#include <cerrno>

#include "src/computer_rx/folder_watcher_log.hpp"
#include "src/computer_rx/tab_file_names.hpp"
#include "src/platform/files/file_writer.hpp"
#include "src/platform/os_error.hpp"
#include "src/settings/settings_readers.hpp"

namespace ve::computer_rx {
namespace {

void ensure_lookup_file(const std::string& folder, std::string_view name, bool verbose) {
  const log::VerboseLog log(kWatcherTarget, verbose);
  const std::string path = folder + "/" + std::string(name);
  // The two paths can differ: the lookup accepts another letter case, while creation uses the name
  // as given.
  const std::filesystem::path found = resolve_in_folder(folder, name);
  std::error_code ec;
  // This overload reports trouble through ec and returns false instead of throwing, so an
  // unreadable path goes on to the create below.
  if (std::filesystem::exists(found, ec)) {
    log.info("check_if_computer_files_exist: file already exists - " + found.string());
    return;
  }
  // Exclusive create: a file that only could not be looked at is not emptied.
  auto created = platform::create_new_file(path, "");
  if (created) {
    log.info("check_if_computer_files_exist: created missing file - " + path);
  } else if (created.error().code == EEXIST) {
    // The file appeared after the lookup, or the lookup could not see it; either way it exists and
    // is left alone.
    log.info("check_if_computer_files_exist: file already exists - " + path);
  } else {
    log.error("check_if_computer_files_exist: failed to create file " + path + " - " +
              platform::os_error_text(created.error().code));
  }
}

}  // namespace

void check_if_computer_files_exist(platform::AppHandle app) {
  const bool verbose = settings::read_verbose_logging(*app).value_or(false);
  const log::VerboseLog log(kWatcherTarget, verbose);
  auto computer_rx = settings::read_computer_rx_settings(*app);
  if (!computer_rx) {
    log.error("check_if_computer_files_exist: failed to read ComputerRX settings - " +
              settings::display_settings_error(computer_rx.error()));
    // Without the settings there is no folder to look in.
    return;
  }
  const std::string& folder = computer_rx->settings.computerSystemDataPath;
  ensure_lookup_file(folder, "LORD.TXT", verbose);
  ensure_lookup_file(folder, "LCUSTOMER.txt", verbose);
}

}  // namespace ve::computer_rx
