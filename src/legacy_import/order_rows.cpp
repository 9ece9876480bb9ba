/*
 * Turns store lines into what the database and the preview need. For an import, a row function
 * parses the whole line and lists its values in the exact order of the placeholders in the
 * matching insert statement. For a preview, a key reader parses line after line into one reused
 * record and returns only the key, the document id and the document facts. Columns, placeholders
 * and values are matched by position alone, so a change to one must be made in all three.
 */
#include "src/legacy_import/order_rows.hpp"

#include "src/legacy/computer_rx_order_record.hpp"
#include "src/legacy/prime_rx_order_record.hpp"

namespace ve::legacy_import {

// Takes 44 values: 43 columns, then order_id again for the NOT EXISTS test. That test makes a
// known key add no row instead of failing, and it also sees rows inserted earlier in the same
// transaction, so the first order with a key wins.
const std::string_view kInsertPrimeOrder =
    "INSERT INTO prime ( order_id, description, rx_list, comments, reference_number, price_set_text, price_set_id, "
    "refrigerated, declared_value, collection_location_contact_name, collection_location_company_name, "
    "collection_location_address_line_1, collection_location_address_line_2, collection_location_city, "
    "collection_location_state, collection_location_postal_code, collection_location_country, "
    "collection_location_comments, collection_location_email, collection_location_phone, "
    "collection_location_category, collection_location_latitude_longitude, delivery_location_contact_name, "
    "delivery_location_company_name, delivery_location_address_line_1, delivery_location_address_line_2, "
    "delivery_location_city, delivery_location_state, delivery_location_postal_code, delivery_location_country, "
    "delivery_location_comments, delivery_location_email, delivery_location_phone, delivery_location_category, "
    "delivery_location_latitude_longitude, collection_signature_required, delivery_signature_required, "
    "suppress_user_notification, tracking_number, status, created_date, delivery_date, notes ) SELECT ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ? WHERE NOT EXISTS (SELECT 1 FROM prime WHERE order_id = ?)";

// Works like the statement above, but the table has no notes column: 42 columns and the repeated
// ticket_number make 43 values.
const std::string_view kInsertComputerOrder =
    "INSERT INTO computer ( ticket_number, description, rx_list, comments, reference_number, price_set_text, "
    "price_set_id, refrigerated, declared_value, collection_location_contact_name, "
    "collection_location_company_name, collection_location_address_line_1, collection_location_address_line_2, "
    "collection_location_city, collection_location_state, collection_location_postal_code, "
    "collection_location_country, collection_location_comments, collection_location_email, "
    "collection_location_phone, collection_location_category, collection_location_latitude_longitude, "
    "delivery_location_contact_name, delivery_location_company_name, delivery_location_address_line_1, "
    "delivery_location_address_line_2, delivery_location_city, delivery_location_state, "
    "delivery_location_postal_code, delivery_location_country, delivery_location_comments, "
    "delivery_location_email, delivery_location_phone, delivery_location_category, "
    "delivery_location_latitude_longitude, collection_signature_required, delivery_signature_required, "
    "suppress_user_notification, tracking_number, status, created_date, delivery_date ) SELECT ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? "
    "WHERE NOT EXISTS (SELECT 1 FROM computer WHERE ticket_number = ?)";

namespace {

using sqlite::Value;

// SQLite has no boolean type, so a flag is stored as the integer 1 or 0.
Value flag(bool value) { return std::int64_t{value ? 1 : 0}; }

// The columns both tables share, from description to delivery_date.
void append_shared(std::vector<Value>& v, const legacy::LegacyOrderFields& f, std::int64_t status) {
  // Adds 41 values in all: 8 here, 13 for each location and 7 at the end. The initializer lists
  // copy the fields, so the record is still whole when the caller moves strings out of it
  // afterwards.
  v.insert(v.end(), {f.description, f.rx_list, f.comments, f.reference_number, f.price_set_text, f.price_set_id,
                     flag(f.refrigerated), f.declared_value});
  v.insert(v.end(),
           {f.collection_location_contact_name, f.collection_location_company_name,
            f.collection_location_address_line_1, f.collection_location_address_line_2, f.collection_location_city,
            f.collection_location_state, f.collection_location_postal_code, f.collection_location_country,
            f.collection_location_comments, f.collection_location_email, f.collection_location_phone,
            f.collection_location_category, f.collection_location_latitude_longitude});
  // These 13 follow the same order as the collection block. Swapping the blocks would still bind
  // without an error and store each address under the wrong location.
  v.insert(v.end(), {f.delivery_location_contact_name, f.delivery_location_company_name,
                     f.delivery_location_address_line_1, f.delivery_location_address_line_2, f.delivery_location_city,
                     f.delivery_location_state, f.delivery_location_postal_code, f.delivery_location_country,
                     f.delivery_location_comments, f.delivery_location_email, f.delivery_location_phone,
                     f.delivery_location_category, f.delivery_location_latitude_longitude});
  // The status sits between tracking_number and created_date, as in both column lists.
  v.insert(v.end(), {flag(f.collection_signature_required), flag(f.delivery_signature_required),
                     f.suppress_user_notification, f.tracking_number, status, f.created_date, f.delivery_date});
}

// Reads keys for either kind of record: Key names the member that holds the key, and N is the size
// of the schema. One record is parsed over for every line, so a reader carries state and must not
// be shared between threads.
template <class Record, std::size_t N, std::string Record::*Key>
class RecordKeyReader final : public OrderKeyReader {
 public:
  // Only a reference is kept, so the schema must outlive the reader.
  explicit RecordKeyReader(const json::Schema<Record, N>& schema) : schema_(schema) {}

  std::expected<OrderKey, std::string> read(std::string_view line) override {
    // The members a line leaves out keep the last line's values; these two must not.
    (record_.*Key).clear();
    // If one line has the id "a" and the next has none, the second would otherwise pass for a
    // newer state of document "a".
    record_.document_id.clear();
    RecordLineFacts facts;
    // Other members may still hold values from earlier lines, which does no harm because only the
    // key and the id are used. A failed parse may leave the record half written; the two clears at
    // the next call cover that as well.
    if (auto read = json::parse_record_over(line, schema_, record_, facts); !read)
      return std::unexpected(read.error().text());
    return OrderKey{record_.*Key, record_.document_id, facts.facts(line, record_.document_id)};
  }

 private:
  const json::Schema<Record, N>& schema_;
  Record record_;
};

}  // namespace

// Parses one line into a full row. A line that is no such record gives the parser's error text,
// which the import can log.
std::expected<OrderRow, std::string> prime_rx_row(std::string_view line) {
  auto record = legacy::json_parse_legacy_prime_rx_order(line);
  if (!record) return std::unexpected(record.error().text());
  OrderRow row{record->order_id, record->document_id, {}};
  // 44 is order_id, the 41 shared values, notes and order_id once more.
  row.values.reserve(44);
  row.values.emplace_back(record->order_id);
  append_shared(row.values, *record, record->status);
  row.values.emplace_back(std::move(record->notes));
  // Fills the placeholder of the NOT EXISTS test. Moving is possible only here, since row.key and
  // the first column needed the same text before.
  row.values.emplace_back(std::move(record->order_id));
  return row;
}

// Same steps as prime_rx_row, with ticket_number as the key and no notes.
std::expected<OrderRow, std::string> computer_rx_row(std::string_view line) {
  auto record = legacy::json_parse_legacy_computer_rx_order(line);
  if (!record) return std::unexpected(record.error().text());
  OrderRow row{record->ticket_number, record->document_id, {}};
  // 43 is ticket_number, the 41 shared values and ticket_number again.
  row.values.reserve(43);
  row.values.emplace_back(record->ticket_number);
  append_shared(row.values, *record, record->status);
  row.values.emplace_back(std::move(record->ticket_number));
  return row;
}

std::unique_ptr<OrderKeyReader> prime_rx_key_reader() {
  using Record = legacy::LegacyPrimeRXOrderRecord;
  // The 45 is part of the schema's type, so a schema of another size does not compile until this
  // number is changed with it.
  return std::make_unique<RecordKeyReader<Record, 45, &Record::order_id>>(legacy::legacy_prime_rx_schema());
}

std::unique_ptr<OrderKeyReader> computer_rx_key_reader() {
  using Record = legacy::LegacyComputerRXOrderRecord;
  // Here too the number must equal the size of the schema, which is 43 for this record.
  return std::make_unique<RecordKeyReader<Record, 43, &Record::ticket_number>>(legacy::legacy_computer_rx_schema());
}

}  // namespace ve::legacy_import
