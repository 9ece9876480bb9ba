// The PrimeRx folder watcher: takes orders in without the user's help. Every
// time import.csv in the PrimeRx import folder is created or changed (found by
// a rescan every 2 s), it waits for the file to stop changing, runs the import,
// tells the page "prime-csv-processed" and, when orders came in, shows a desktop
// notification. A file already there when the watcher starts gets a run at once;
// a run put off because another program kept the file open is tried again after
// one rescan interval. A file it keeps refusing is said once in the log and
// stands on the board (prime_rx/import_refusal.hpp) until a run takes it in.
#pragma once
#include "src/platform/runtime/stop_signal.hpp"
#include "src/platform/shell.hpp"
#include "src/watcher/orders_arrived.hpp"

namespace ve::prime_rx {

// The dispatcher's task for "PrimeRX". Reads its settings and opens its
// database connection once; ends when `stop` fires (a running import finishes
// first) or when setting up fails. Every log line only when `verbose`.
void watch_prime_rx_folder(platform::AppHandle app, platform::StopReceiver stop, bool verbose);

// The same task with the notification service given.
void run_prime_rx_watcher(platform::AppHandle app, const platform::StopReceiver& stop, bool verbose,
                          const watcher::ShowNotification& notify);

}  // namespace ve::prime_rx
