#include "src/lib/run.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "config/app_config.hpp"
#include "config/page_assets.hpp"
#include "src/lib/startup.hpp"
#include "src/platform/log/log.hpp"
#include "src/platform/log/log_writer.hpp"
#include "src/platform/runtime/big_stack_thread.hpp"

namespace ve::lib {
namespace {

constexpr int kFatalStatus = 101;
constexpr std::size_t kConfigStack = 8 * 1024 * 1024;

[[noreturn]] void fatal(const std::string& message) {
  log::error("vazazovid_urirudav_uri", message);
  log::close_log_writer();
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(nullptr);
  std::_Exit(kFatalStatus);
}

}  // namespace

void run() {
  platform::ShellBuilder builder;
  std::optional<config::AppConfiguration> configuration;
  // The configuration is built before any service starts; build the services from it afterwards.
  auto built = platform::run_on_thread_with_stack(
      kConfigStack, "build-config", [&] { configuration = config::build_app_configuration(config::kPageAssets); });
  if (!built) {
    if (built.error().kind == platform::BigStackFailure::Kind::CannotCreate)
      fatal("unable to create thread with 8MiB stack: " + built.error().message);
    std::fprintf(stderr, "creating the built-in configuration panicked: %s\n", built.error().message.c_str());
    std::_Exit(kFatalStatus);
  }
  assemble_shell(builder, make_shell_services(*configuration), default_background_starts());

  auto ran = builder.run(*configuration);
  if (!ran) {
    if (ran.error().kind == platform::ShellError::Kind::SetupHook) fatal("Failed to setup app: " + ran.error().message);
    fatal("error while running the application: " + ran.error().message);
  }
  // Background tasks end with the process; flush what was logged and leave without
  // running static destructors under their feet.
  log::close_log_writer();
  std::fflush(nullptr);
  std::_Exit(*ran);
}

}  // namespace ve::lib
