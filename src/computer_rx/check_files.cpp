#include "src/computer_rx/check_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "src/computer_rx/folder_watcher_log.hpp"
#include "src/computer_rx/tab_file_names.hpp"
#include "src/platform/os_error.hpp"
#include "src/settings/settings_readers.hpp"

namespace ve::computer_rx {
namespace {

void ensure_lookup_file(const std::string& folder, std::string_view name, bool verbose) {
  const log::VerboseLog log(kWatcherTarget, verbose);
  const std::string path = folder + "/" + std::string(name);
  const std::string found = resolve_in_folder(folder, name).string();
  struct stat st {};
  if (::stat(found.c_str(), &st) == 0) {
    log.info("check_if_computer_files_exist: file already exists - " + found);
    return;
  }
  // Exclusive create: a file that only could not be looked at is not emptied.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  const int err = errno;
  if (fd >= 0) {
    ::close(fd);
    log.info("check_if_computer_files_exist: created missing file - " + path);
  } else if (err == EEXIST) {
    log.info("check_if_computer_files_exist: file already exists - " + path);
  } else {
    log.error("check_if_computer_files_exist: failed to create file " + path + " - " + platform::os_error_text(err));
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
    return;
  }
  const std::string& folder = computer_rx->settings.computerSystemDataPath;
  ensure_lookup_file(folder, "LORD.TXT", verbose);
  ensure_lookup_file(folder, "LCUSTOMER.txt", verbose);
}

}  // namespace ve::computer_rx
