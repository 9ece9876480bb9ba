/*
 * Puts the program together before the shell runs. make_shell_services builds the services from
 * the finished configuration, and assemble_shell moves them into the builder together with the
 * shared state, the page-call route and the window handler. The set-up hook registered there calls
 * setup_app later, when the builder runs, and that starts what the BackgroundStarts value holds:
 * the tray, then the worker and the watcher.
 */
#include "src/lib/startup.hpp"

#include <cstdlib>

#include "build_settings.hpp"
#include "config/access_list.hpp"
#include "src/db/local_migrations.hpp"
#include "src/db/sql_server/db_instances.hpp"
#include "src/lib/background.hpp"
#include "src/lib/page_calls.hpp"
#include "src/lib/window_events.hpp"
#include "src/platform/desktop/known_folders.hpp"
#include "src/platform/page_services/app_service.hpp"
#include "src/platform/page_services/event_service.hpp"
#include "src/platform/page_services/http_service.hpp"
#include "src/platform/page_services/keyring_service.hpp"
#include "src/platform/page_services/opener_service.hpp"
#include "src/platform/page_services/sql_service.hpp"
#include "src/platform/page_services/store_service.hpp"
#include "src/platform/services.hpp"
#include "src/platform/update/deb_installer.hpp"
#include "src/platform/update/update_manifest.hpp"
#include "src/platform/update/updater_service.hpp"
#include "src/poller/poll_loop.hpp"
#include "src/prime_rx/import_refusal.hpp"
#include "src/sftp/sftp_instances.hpp"
#include "src/tray/tray.hpp"
#include "src/watcher/watcher_state.hpp"

namespace ve::lib {
namespace {

// A build made for testing may be pointed at a loopback update source and its key;
// any other build uses only what it was built with.
std::string test_override(const char* name, std::string built_in) {
  // Tested before the environment is read, so without automation_allowed the variable has no
  // effect at all.
  if (!build::automation_allowed) return built_in;
  const char* value = std::getenv(name);
  // A variable that is set but empty counts as unset and leaves the built-in value.
  return value && *value ? std::string(value) : built_in;
}

// Only the first configured endpoint is used; an empty list gives an empty endpoint text, since
// front() on an empty list is undefined. The two overrides are independent: setting just one keeps
// the built-in value of the other.
platform::UpdaterConfig updater_config(const config::AppConfiguration& config) {
  const auto& u = config.updater;
  return platform::UpdaterConfig{
      .endpoint = test_override("VE_TEST_UPDATE_ENDPOINT", u.endpoints.empty() ? "" : u.endpoints.front()),
      .pubkey = test_override("VE_TEST_UPDATE_PUBKEY", u.pubkey),
      .current_version = config.version,
      .platform = std::string(platform::update_platform_key()),
      .download_dir = platform::cache_dir(config.identifier) / "updates",
  };
}

}  // namespace

ShellServices make_shell_services(const config::AppConfiguration& config) {
  // One lock object is shared by the log writer and the single-instance service, so both work with
  // the same lock in this identifier's runtime folder. Giving each its own would break that link.
  auto lock = std::make_shared<platform::InstanceLock>(platform::runtime_dir(config.identifier));
  log::LogWriterConfig log_config;
  log_config.folder = platform::log_dir(config.identifier);
  log_config.product_name = config.product_name;
  // The SQL Server client's connection, TLS-stream and token-stream modules are noisy below Error.
  log_config.error_only_targets = {
      "vazazovid_urirudav_uri::db::tds::connection",
      "vazazovid_urirudav_uri::db::tds::tls",
      "vazazovid_urirudav_uri::db::tds::token",
  };
  // The slots are filled by name, so the order of these assignments does not decide the start
  // order; the chain in assemble_shell does.
  ShellServices s;
  s.log_writer = platform::make_log_writer_service(std::move(log_config), lock);
  s.dialog = platform::make_stateless_service("dialog");
  s.updater = platform::make_updater_service(updater_config(config), platform::deb_install_step());
  s.notifications = platform::make_notification_service(config.product_name);
  s.single_instance = platform::make_single_instance_service(lock, handle_second_instance);
  // The migrations are tied to the database name they are listed under, here the single entry
  // config::local_database.
  s.sql = platform::make_sql_service({{std::string(config::local_database), db::local_database_migrations()}});
  // Each service is held to the scope its calls get from the access list; none, nothing passes.
  auto scope_of = [](std::string_view key) {
    return config::check_permission(config::page_access_list(), key, "main", true).value_or(config::Scope{});
  };
  // The key must be spelled exactly as in the access list: a key without a permission gives an
  // empty scope here, not an error at start-up.
  s.http = platform::make_http_service(scope_of("plugin:http|fetch"));
  s.store = platform::make_store_service();
  s.opener = platform::make_opener_service(scope_of("plugin:opener|open_url"));
  s.credentials = platform::make_keyring_service(platform::secret_service_store());
  return s;
}

// Takes the services and starts by value and moves them on, so the caller's set is spent. The hook
// owns its copy of `starts` because it runs after this function has returned; a captured reference
// would dangle by then.
void assemble_shell(platform::ShellBuilder& builder, ShellServices s, BackgroundStarts starts) {
  builder.plugin(std::move(s.log_writer))
      .plugin(std::move(s.dialog))
      .plugin(std::move(s.updater))
      .plugin(std::move(s.notifications))
      .plugin(std::move(s.single_instance))
      .plugin(std::move(s.sql))
      .plugin(std::move(s.http))
      .plugin(std::move(s.store))
      .plugin(std::move(s.opener))
      .plugin(std::move(s.credentials))
      .core_service(platform::make_app_service())
      .core_service(platform::make_event_service())
      .manage(std::make_shared<db::DbInstances>())
      .manage(std::make_shared<sftp::SFTPInstances>())
      .manage(std::make_shared<watcher::WatcherState>())
      .manage(std::make_shared<prime_rx::ImportRefusal>())
      .manage(std::make_shared<poller::PollerState>())
      .invoke_handler(route_page_call)
      .on_window_event(hide_window_on_close)
      .setup([starts = std::move(starts)](platform::App& app) { return setup_app(app, starts); });
}

std::expected<void, std::string> setup_app(platform::App& app, const BackgroundStarts& starts) {
  // create_tray is called without a check, so it must hold a function: an empty one throws
  // std::bad_function_call. The two starts below may be left empty and are then skipped. On a tray
  // error neither of them is reached.
  if (auto tray = starts.create_tray(app); !tray) return tray;
  if (starts.start_worker) starts.start_worker(app.handle());
  if (starts.start_watcher) starts.start_watcher(app.handle());
  return {};
}

// program_background() is called inside the lambdas, so it is first asked for when the hook runs,
// not when this value is built.
BackgroundStarts default_background_starts() {
  return BackgroundStarts{
      .create_tray = tray::create_tray,
      .start_worker = [](platform::AppHandle app) { start_worker(app, program_background()); },
      .start_watcher = [](platform::AppHandle app) { start_watcher(app, program_background()); },
  };
}

}  // namespace ve::lib
