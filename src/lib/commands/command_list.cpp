// Every command of the program. Adding one: declare its body in its subsystem's
// header (CommandResult name(const ArgReader&)), include that header here and add
// its line.
#include "src/lib/commands/command_list.hpp"

#include "src/computer_rx/commands.hpp"
#include "src/db/sql_server/commands.hpp"
#include "src/legacy_import/commands.hpp"
#include "src/legacy_settings/commands.hpp"
#include "src/lib/background_commands.hpp"
#include "src/lib/commands/constant_commands.hpp"
#include "src/lib/commands/folder_picker.hpp"
#include "src/lib/printers/printer_commands.hpp"
#include "src/pioneer_api/commands.hpp"
#include "src/prime_rx/commands.hpp"
#include "src/prime_rx/process_csv_files.hpp"
#include "src/sftp/commands.hpp"

namespace ve::lib::commands {

using ve::commands::CommandTable;
using ve::commands::RunsOn;

// The dispatcher looks the page's text up here, so a changed key makes the page's calls fail with
// "Command ... not found". RunsOn decides how the body runs. A UiThread body holds the UI thread
// until it returns, and a UiThread call that arrives meanwhile waits its turn: print_pdf called
// while the dialog of pick_folder is open runs after that one has answered. A Task body is spawned
// on the task runtime and the dispatcher returns at once, so it may overlap with other commands
// and must not count on being on the UI thread.
const CommandTable& app_commands() {
  // Built on the first call and kept until the program ends; if several threads make that first
  // call together, one builds the table and the others wait. Unqualified names are bodies of this
  // namespace, while the lib:: prefix reaches the restart commands in the enclosing one.
  static const CommandTable table{
      {"is_dev_mode", RunsOn::UiThread, is_dev_mode},
      {"get_pioneer_vendor_key", RunsOn::UiThread, get_pioneer_vendor_key},
      {"pick_folder", RunsOn::UiThread, pick_folder},
      {"restart_worker", RunsOn::UiThread, lib::restart_worker},
      {"restart_watcher", RunsOn::UiThread, lib::restart_watcher},
      {"list_printers", RunsOn::UiThread, printers::list_printers},
      {"print_pdf", RunsOn::UiThread, printers::print_pdf},
      {"test_db_connection", RunsOn::Task, db::test_db_connection},
      {"db_connect", RunsOn::Task, db::db_connect},
      {"db_select", RunsOn::Task, db::db_select},
      {"db_execute", RunsOn::Task, db::db_execute},
      {"test_sftp_connection", RunsOn::Task, sftp::test_sftp_connection},
      {"sftp_connect", RunsOn::Task, sftp::sftp_connect},
      {"test_sftp_path", RunsOn::Task, sftp::test_sftp_path},
      {"send_csv_to_sftp", RunsOn::Task, sftp::send_csv_to_sftp},
      {"test_pioneer_connection", RunsOn::Task, pioneer_api::test_pioneer_connection},
      {"handle_pioneer_api_request", RunsOn::Task, pioneer_api::handle_pioneer_api_request},
      {"sync_prime_orders", RunsOn::Task, prime_rx::sync_prime_orders},
      {"clear_canceled_prime_orders", RunsOn::Task, prime_rx::clear_canceled_prime_orders},
      {"get_prime_import_refusal", RunsOn::UiThread, prime_rx::get_prime_import_refusal},
      {"sync_computer_orders", RunsOn::Task, computer_rx::sync_computer_orders},
      {"clear_canceled_computer_orders", RunsOn::Task, computer_rx::clear_canceled_computer_orders},
      {"get_legacy_password", RunsOn::Task, legacy_settings::get_legacy_password},
      {"detect_old_settings", RunsOn::Task, legacy_settings::detect_old_settings},
      {"detect_old_settings_lumo_tray", RunsOn::Task, legacy_settings::detect_old_settings_lumo_tray},
      {"preview_legacy_prime_rx_orders_import", RunsOn::Task, legacy_import::preview_legacy_prime_rx_orders_import},
      {"preview_legacy_computer_rx_orders_import", RunsOn::Task,
       legacy_import::preview_legacy_computer_rx_orders_import},
      {"preview_legacy_pioneer_orders_import", RunsOn::Task, legacy_import::preview_legacy_pioneer_orders_import},
      {"migrate_legacy_prime_rx_orders", RunsOn::Task, legacy_import::migrate_legacy_prime_rx_orders},
      {"migrate_legacy_computer_rx_orders", RunsOn::Task, legacy_import::migrate_legacy_computer_rx_orders},
      {"migrate_legacy_pioneer_orders", RunsOn::Task, legacy_import::migrate_legacy_pioneer_orders},
      {"process_csv_files", RunsOn::Task, prime_rx::process_csv_files},
  };
  // Every call hands out the same table, so an entry found in it stays valid between calls.
  return table;
}

}  // namespace ve::lib::commands
