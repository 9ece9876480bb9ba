/*
 * Completes an order that the courier reports as delivered. process_delivered_order fetches the
 * signature and the stored row, then calls fulfill_deliveries, which writes the payment file,
 * passes on the signature and finally sets the row to status 2. The delivery date is then read
 * back and put into the record that is returned. Failures are logged and give an empty result,
 * except a failed signature download, which is only a warning. The sequence guards against paying
 * twice, so the payment file and the status update belong together.
 */
#include "src/computer_rx/fulfil_delivery.hpp"

#include <fmt/format.h>

#include "src/computer_rx/fulfil_delivery_date.hpp"
#include "src/computer_rx/fulfil_payment_amount.hpp"
#include "src/computer_rx/fulfil_payment_file.hpp"
#include "src/computer_rx/fulfil_signature.hpp"
#include "src/computer_rx/poll_log.hpp"
#include "src/db/row_reader.hpp"
#include "src/poller/courier.hpp"

namespace ve::computer_rx {
namespace {

constexpr std::string_view kRowNotFound = "no rows returned by a query that expected to return at least one row";

template <class T>
using Found = std::expected<T, std::string>;

// Three outcomes: an error text when the database or the decoding fails, an empty optional when no
// row has the ticket, and otherwise the record.
Found<std::optional<db::ComputerRecord>> read_record(sqlite::Connection& pool, const std::string& ticket) {
  auto stmt = pool.prepare("SELECT * FROM computer WHERE ticket_number = ?");
  if (!stmt) return std::unexpected(stmt.error().message);
  if (auto bound = stmt->bind(1, ticket); !bound) return std::unexpected(bound.error().message);
  auto row = stmt->step();
  if (!row) return std::unexpected(row.error().message);
  if (!*row) return std::nullopt;
  auto record = db::decode_computer_record(*stmt);
  if (!record) return std::unexpected(record.error());
  return std::move(*record);
}

Found<std::string> read_delivery_date(sqlite::Connection& pool, const std::string& ticket) {
  auto stmt = pool.prepare("SELECT delivery_date FROM computer WHERE ticket_number = ?");
  if (!stmt) return std::unexpected(stmt.error().message);
  if (auto bound = stmt->bind(1, ticket); !bound) return std::unexpected(bound.error().message);
  auto row = stmt->step();
  if (!row) return std::unexpected(row.error().message);
  if (!*row) return std::unexpected(std::string(kRowNotFound));
  auto date = db::RowReader(*stmt).optional_text("delivery_date");
  if (!date) return std::unexpected(date.error());
  // A NULL date gives the same error as a missing row, so a caller cannot tell the two apart.
  if (!*date) return std::unexpected(std::string(kRowNotFound));
  return std::move(**date);
}

// The statement keeps its long-standing text; only the key it binds is the row's own.
std::expected<void, std::string> mark_delivered(sqlite::Connection& pool, const std::string& ticket,
                                                const std::string& delivery_date) {
  auto stmt = pool.prepare(
      "UPDATE computer \n         SET status = 2,\n             delivery_date = ?\n         WHERE ticket_number = ?");
  if (!stmt) return std::unexpected(stmt.error().message);
  if (auto bound = stmt->bind(1, delivery_date); !bound) return std::unexpected(bound.error().message);
  if (auto bound = stmt->bind(2, ticket); !bound) return std::unexpected(bound.error().message);
  // An UPDATE that matches no row still steps without an error, so success is judged by the rows
  // changed. total_changes keeps adding up over the connection's life, hence the difference: 41
  // before and 42 after is the one row expected, while 41 and 41 is refused as "0 rows changed".
  const auto before = pool.total_changes();
  if (auto done = stmt->step(); !done) return std::unexpected(done.error().message);
  if (const auto changed = pool.total_changes() - before; changed != 1)
    return std::unexpected(fmt::format("{} rows changed, expected 1", changed));
  return {};
}

}  // namespace

std::expected<void, std::string> fulfill_deliveries(const InProgressOrder& order,
                                                    const poller::OrderStatusResponse& answer,
                                                    const std::optional<std::string>& signature,
                                                    const settings::StoredComputerRXPharmacySettings& computer_rx,
                                                    sqlite::Connection& pool, bool verbose) {
  const log::VerboseLog log(kPollerTarget, verbose);
  const std::string& ticket = order.ticket_number;
  // Two forms of the same delivery moment are used: this one goes into the payment file, and
  // date_with_time further down goes into the row.
  const std::string date = get_delivery_date_time(answer, verbose, false);

  // The amount comes first because it only needs reading: when it cannot be found, no payment file
  // has been written and the row is unchanged.
  auto amount = get_payment_amount(ticket, computer_rx.computerSystemDataPath);
  if (!amount) {
    log.error(
        fmt::format("fulfill_deliveries: failed to get payment amount for ticket {}: {}", ticket, amount.error()));
    return std::unexpected("Failed to get payment amount: " + amount.error());
  }
  // Written before the row is marked, so a failure here returns with the status unchanged and the
  // order can be taken up again on a later pass.
  if (auto written = write_payment_file(computer_rx.computerImportExportPath, ticket, *amount, date); !written) {
    log.error(
        fmt::format("fulfill_deliveries: failed to create payment file for ticket {}: {}", ticket, written.error()));
    return std::unexpected("Failed to create payment file: " + written.error());
  }
  log.info(fmt::format("fulfill_deliveries: payment export complete for ticket {} (price: {})", ticket, *amount));

  // Three cases: no value means the download failed, which the caller has already logged; an empty
  // text means the courier had no signature; any other text is passed on for storing. The result
  // of that call is not looked at, so a signature problem reported there does not keep the order
  // from being marked.
  if (signature && signature->empty())
    log.info("fulfill_deliveries: no signature returned from courier for tracking " + answer.tracking_number);
  else if (signature)
    get_and_update_signatures(ticket, *signature, computer_rx.computerImportExportPath, verbose);

  const std::string date_with_time = get_delivery_date_time(answer, verbose, true);
  // A row left at status 1 while the pharmacy has its payment file would be paid
  // again on the next pass, so the update must be seen to land.
  if (auto marked = mark_delivered(pool, ticket, date_with_time); !marked) {
    log.error(fmt::format("fulfill_deliveries: failed to mark ticket {} as delivered: {}", ticket, marked.error()));
    return std::unexpected("Failed to mark order as delivered: " + marked.error());
  }
  // Reached only once exactly one row has changed.
  log.info(fmt::format("fulfill_deliveries: marked ticket {} as delivered", ticket));
  return {};
}

std::optional<db::ComputerRecord> process_delivered_order(sqlite::Connection& pool,
                                                          const settings::CourierSettings& courier,
                                                          const settings::StoredComputerRXPharmacySettings& computer_rx,
                                                          const InProgressOrder& order,
                                                          const poller::OrderStatusResponse& answer, bool verbose) {
  const log::VerboseLog log(kPollerTarget, verbose);
  const std::string& ticket = order.ticket_number;
  // Stays without a value when the download fails, which fulfill_deliveries takes as nothing to
  // store. Payment and status go ahead without the signature.
  std::optional<std::string> signature;
  if (auto downloaded = poller::download_signature(courier, order.tracking_number, verbose); downloaded)
    signature = std::move(*downloaded);
  else
    log.warn(fmt::format("ComputerRX poller: signature download failed for tracking {} - {}: {}", order.tracking_number,
                         ticket, downloaded.error().message));

  // Read before fulfilment, so a database or decoding error stops the order while no payment file
  // exists yet. It also means the record holds the row as it was before the update, its status
  // included.
  auto record = read_record(pool, ticket);
  if (!record) {
    log.error(
        fmt::format("Could not fetch computer rx order with ticket_number: {} with error: {}", ticket, record.error()));
    return std::nullopt;
  }
  log.info(fmt::format("Starting to fulfill deliveries for ticket {}.", ticket));
  // Each failure inside has its own log line already; this one adds that the order as a whole was
  // not fulfilled.
  if (auto fulfilled = fulfill_deliveries(order, answer, signature, computer_rx, pool, verbose); !fulfilled) {
    log.error(fmt::format("ComputerRX poller: fulfillment failed for ticket {}: {}", ticket, fulfilled.error()));
    return std::nullopt;
  }
  // The update changed the stored date after the record was read, so the new value is fetched from
  // the table. If this fails the result is empty, although the row is already at status 2.
  auto delivery_date = read_delivery_date(pool, ticket);
  if (!delivery_date) {
    log.error(
        fmt::format("Failed to get delivery date on ticket number: {}, error: {}", ticket, delivery_date.error()));
    return std::nullopt;
  }
  log.info("Adding order to delivered list: " + order.tracking_number);
  // An empty optional from read_record is checked before the record is used. A ticket that still
  // has no row at the update does not get this far, because mark_delivered then counts 0 changed
  // rows and fails.
  if (!*record) return std::nullopt;
  (*record)->delivery_date = std::move(*delivery_date);
  // The two stars go through the expected and then the optional to the record, which is moved out
  // rather than copied.
  return std::move(**record);
}

}  // namespace ve::computer_rx
