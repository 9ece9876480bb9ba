/*
 * Holds the schema of the local database as numbered SQL scripts and hands them out as one list.
 * The scripts build on each other: the second and third alter the table that the first creates, so
 * their order matters. Several statements have no "if not exists", among them the shipments
 * indexes and the added columns, and would fail if run a second time on the same database. Where a
 * create statement does have it, an existing table is left as it is, so editing that text does not
 * bring a new column to a database that already has the table.
 */
#include "src/db/local_migrations.hpp"

#include <array>
#include <string_view>

namespace ve::db {
namespace {

// One source line per SQL line, each line end written out: the bytes are CRLF.

constexpr std::string_view kCreateShipments =
    "create table if not exists shipments (\r\n"
    "    id integer primary key autoincrement,\r\n"
    "    order_id text,\r\n"
    "    pharmacy_software text,\r\n"
    "    tracking_number text,\r\n"
    "    pharmacy_reference text,\r\n"
    "    sales_receipt text,\r\n"
    "    status text not null default 'created',\r\n"
    "    date_entered text not null default (datetime('now')),\r\n"
    "    date_completed text\r\n"
    ");\r\n"
    "\r\n"
    "create index idx_shipments_pharmacy_software on shipments(pharmacy_software);\r\n"
    "create index idx_shipments_tracking_number on shipments(tracking_number);\r\n"
    "create index idx_shipments_status on shipments(status);\r\n"
    "create index idx_shipments_date_entered on shipments(date_entered);\r\n"
    "create index idx_shipments_date_completed on shipments(date_completed);\r\n";

// Needs the shipments table of version 1. The column has neither a default nor NOT NULL, so rows
// stored earlier read NULL in it and code that reads them must accept that. SQLite has no "if not
// exists" for ADD COLUMN: a second run fails with a duplicate column, which is why this script
// must run once per database.
constexpr std::string_view kAddSaleTransactionId =
    "ALTER TABLE shipments\r\n"
    "ADD COLUMN sale_transaction_id TEXT;";

// Follows the same rules as the column before it: old rows read NULL and a second run fails.
// SQLite accepts the last statement of a script without a closing semicolon.
constexpr std::string_view kAddShipmentId =
    "ALTER TABLE shipments\r\n"
    "ADD COLUMN shipment_id TEXT";

// UNIQUE on order_id refuses a second row for the same order, though SQLite lets several rows hold
// NULL there. The flag columns have a default but no NOT NULL or CHECK, so unlike those of the
// computer table they can hold NULL or numbers other than 0 and 1. A default such as 'USA' applies
// when an insert leaves the column out; an explicit NULL or empty text is stored as given.
constexpr std::string_view kCreatePrime =
    "CREATE TABLE IF NOT EXISTS prime (\r\n"
    "    id INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
    "    order_id TEXT UNIQUE,\r\n"
    "    description TEXT,\r\n"
    "    rx_list TEXT,\r\n"
    "    comments TEXT,\r\n"
    "    reference_number TEXT,\r\n"
    "    price_set_text TEXT,\r\n"
    "    price_set_id TEXT,\r\n"
    "    refrigerated INTEGER DEFAULT 0,\r\n"
    "    declared_value TEXT,\r\n"
    "    collection_location_contact_name TEXT,\r\n"
    "    collection_location_company_name TEXT,\r\n"
    "    collection_location_address_line_1 TEXT,\r\n"
    "    collection_location_address_line_2 TEXT,\r\n"
    "    collection_location_city TEXT,\r\n"
    "    collection_location_state TEXT,\r\n"
    "    collection_location_postal_code TEXT,\r\n"
    "    collection_location_country TEXT DEFAULT 'USA',\r\n"
    "    collection_location_comments TEXT,\r\n"
    "    collection_location_email TEXT,\r\n"
    "    collection_location_phone TEXT,\r\n"
    "    collection_location_category TEXT,\r\n"
    "    collection_location_latitude_longitude TEXT,\r\n"
    "    delivery_location_contact_name TEXT,\r\n"
    "    delivery_location_company_name TEXT,\r\n"
    "    delivery_location_address_line_1 TEXT,\r\n"
    "    delivery_location_address_line_2 TEXT,\r\n"
    "    delivery_location_city TEXT,\r\n"
    "    delivery_location_state TEXT,\r\n"
    "    delivery_location_postal_code TEXT,\r\n"
    "    delivery_location_country TEXT DEFAULT 'USA',\r\n"
    "    delivery_location_comments TEXT,\r\n"
    "    delivery_location_email TEXT,\r\n"
    "    delivery_location_phone TEXT,\r\n"
    "    delivery_location_category TEXT,\r\n"
    "    delivery_location_latitude_longitude TEXT,\r\n"
    "    collection_signature_required INTEGER DEFAULT 0,\r\n"
    "    delivery_signature_required INTEGER DEFAULT 0,\r\n"
    "    suppress_user_notification TEXT,\r\n"
    "    tracking_number TEXT,\r\n"
    "    status INTEGER DEFAULT 0,\r\n"
    "    created_date TEXT,\r\n"
    "    delivery_date TEXT,\r\n"
    "    notes TEXT\r\n"
    ");\r\n"
    "\r\n"
    "CREATE INDEX IF NOT EXISTS idx_prime_order_id ON prime(order_id);\r\n"
    "CREATE INDEX IF NOT EXISTS idx_prime_status ON prime(status);\r\n"
    "CREATE INDEX IF NOT EXISTS idx_prime_tracking_number ON prime(tracking_number);";

// Apart from id, the columns must match those db::visit_columns names for a ComputerRecord,
// because the insert is built from that walk; a name missing here makes its prepare fail. That
// insert names all of them, so the defaults do not come into play for it. The CHECKs accept just 0
// and 1, which is what the store binds for a bool. UNIQUE on ticket_number stops a second row for
// a ticket. The poll pass selects status 1, which idx_computer_status can serve, and sets -1 on
// canceled orders.
constexpr std::string_view kCreateComputer =
    "CREATE TABLE IF NOT EXISTS computer (\r\n"
    "    id INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
    "\r\n"
    "    ticket_number TEXT UNIQUE,\r\n"
    "    description TEXT,\r\n"
    "    rx_list TEXT,\r\n"
    "    comments TEXT,\r\n"
    "    reference_number TEXT,\r\n"
    "\r\n"
    "    price_set_text TEXT,\r\n"
    "    price_set_id TEXT,\r\n"
    "\r\n"
    "    refrigerated INTEGER NOT NULL DEFAULT 0 CHECK (refrigerated IN (0, 1)),\r\n"
    "    declared_value TEXT,\r\n"
    "\r\n"
    "    collection_location_contact_name TEXT,\r\n"
    "    collection_location_company_name TEXT,\r\n"
    "    collection_location_address_line_1 TEXT,\r\n"
    "    collection_location_address_line_2 TEXT,\r\n"
    "    collection_location_city TEXT,\r\n"
    "    collection_location_state TEXT,\r\n"
    "    collection_location_postal_code TEXT,\r\n"
    "    collection_location_country TEXT DEFAULT 'USA',\r\n"
    "    collection_location_comments TEXT,\r\n"
    "    collection_location_email TEXT,\r\n"
    "    collection_location_phone TEXT,\r\n"
    "    collection_location_category TEXT,\r\n"
    "    collection_location_latitude_longitude TEXT,\r\n"
    "\r\n"
    "    delivery_location_contact_name TEXT,\r\n"
    "    delivery_location_company_name TEXT,\r\n"
    "    delivery_location_address_line_1 TEXT,\r\n"
    "    delivery_location_address_line_2 TEXT,\r\n"
    "    delivery_location_city TEXT,\r\n"
    "    delivery_location_state TEXT,\r\n"
    "    delivery_location_postal_code TEXT,\r\n"
    "    delivery_location_country TEXT DEFAULT 'USA',\r\n"
    "    delivery_location_comments TEXT,\r\n"
    "    delivery_location_email TEXT,\r\n"
    "    delivery_location_phone TEXT,\r\n"
    "    delivery_location_category TEXT,\r\n"
    "    delivery_location_latitude_longitude TEXT,\r\n"
    "\r\n"
    "    collection_signature_required INTEGER NOT NULL DEFAULT 0 CHECK (collection_signature_required IN (0, 1)),\r\n"
    "    delivery_signature_required INTEGER NOT NULL DEFAULT 0 CHECK (delivery_signature_required IN (0, 1)),\r\n"
    "\r\n"
    "    suppress_user_notification TEXT,\r\n"
    "    tracking_number TEXT,\r\n"
    "    status INTEGER DEFAULT 0,\r\n"
    "\r\n"
    "    created_date TEXT,\r\n"
    "    delivery_date TEXT\r\n"
    ");\r\n"
    "\r\n"
    "CREATE INDEX IF NOT EXISTS idx_computer_ticket_number ON computer(ticket_number);\r\n"
    "CREATE INDEX IF NOT EXISTS idx_computer_status ON computer(status);\r\n"
    "CREATE INDEX IF NOT EXISTS idx_computer_tracking_number ON computer(tracking_number);\r\n";

// An order sent to the courier whose answer is not stored yet: the courier may
// have it, so booking it again asks first.
constexpr std::string_view kCreateCourierAttempts =
    "create table if not exists courier_attempts (\r\n"
    "    id integer primary key autoincrement,\r\n"
    "    pharmacy_software text not null,\r\n"
    "    order_ref text not null,\r\n"
    "    customer text not null default '',\r\n"
    "    request_body text not null,\r\n"
    "    started_at text not null,\r\n"
    "    courier_order_id text\r\n"
    ");\r\n"
    "\r\n"
    "create index idx_courier_attempts_order_ref on courier_attempts(order_ref);\r\n";

// A PrimeRx delivery whose export.csv line is being written: recorded before the
// line is appended and removed with the status change, so a stop in between can
// be told from the file's end.
constexpr std::string_view kCreatePrimeExports =
    "create table if not exists prime_exports (\r\n"
    "    order_id text primary key,\r\n"
    "    delivery_date text not null,\r\n"
    "    file text not null,\r\n"
    "    line text not null\r\n"
    ");\r\n";

// The versions run from 1 to 7 without a gap, in the order the scripts depend on. The array takes
// its length from its entries, so a new script needs just a constant above and an entry at the end
// with the next number. The last two tables differ in their keys: courier_attempts may hold
// several rows for one order_ref, whose index is not unique, while prime_exports is keyed by
// order_id and holds one row per order.
constexpr std::array kMigrations{
    sqlite::Migration{1, "create the shipments table", kCreateShipments},
    sqlite::Migration{2, "add the sale_transaction_id column to the shipments table", kAddSaleTransactionId},
    sqlite::Migration{3, "add the shipment_id column to the shipments table", kAddShipmentId},
    sqlite::Migration{4, "add a table for the prime rx orders", kCreatePrime},
    sqlite::Migration{5, "add a table for the computer rx orders", kCreateComputer},
    sqlite::Migration{6, "add a table for the courier orders sent but not answered", kCreateCourierAttempts},
    sqlite::Migration{7, "add a table for the prime rx export lines being written", kCreatePrimeExports},
};

}  // namespace

// The span points into the constant array, which lives as long as the program, so callers may keep
// it and nothing is copied.
std::span<const sqlite::Migration> local_database_migrations() { return kMigrations; }

}  // namespace ve::db
