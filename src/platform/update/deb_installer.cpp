/*
 * Builds a shell command that installs a package and then starts the program again, and supplies
 * the install step that launches it. The step does not wait: its success means the shell was
 * started, not that the package is installed.
 */
#include "src/platform/update/deb_installer.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace ve::platform {
namespace {

constexpr const char* kPkexec = "/usr/bin/pkexec";

}  // namespace

// The word after the script becomes $0, which puts the package in $1 and the program in $2.
// Because of &&, a failed or cancelled install starts nothing.
std::vector<std::string> deb_install_command(const std::filesystem::path& package,
                                             const std::filesystem::path& relaunch) {
  // The paths travel as arguments, never inside the script text.
  return {"/bin/sh",
          "-c",
          std::string(kPkexec) + " /usr/bin/apt-get install --yes --reinstall \"$1\" && exec \"$2\"",
          "sh",
          package.string(),
          relaunch.string()};
}

InstallStep deb_install_step() {
  return [](const std::filesystem::path& package) -> std::expected<void, std::string> {
    if (access(kPkexec, X_OK) != 0)
      return std::unexpected("pkexec is not installed; ask your administrator to install " + package.string());
    std::error_code ec;
    // Read before the install: once the running file is replaced, Linux adds " (deleted)" to this
    // link's target.
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::unexpected("cannot tell where this program is installed: " + ec.message());
    auto command = deb_install_command(package, self);
    std::vector<char*> argv;
    // The pointers borrow from `command`, which must stay unchanged until posix_spawn returns.
    for (auto& a : command) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (failed != 0)
      return std::unexpected(std::string("cannot start the package installer: ") + std::strerror(failed));
    return {};
  };
}

}  // namespace ve::platform
