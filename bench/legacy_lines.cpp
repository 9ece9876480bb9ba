// Reading speed of the legacy order line readers: builds a store of 100,000 lines
// in memory per record kind, shaped like the predecessor's stores (full orders with
// escapes and non-ASCII text, every tenth line a deletion line), reads every line
// and prints lines per second, best of five rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "src/legacy/computer_rx_order_record.hpp"
#include "src/legacy/prime_rx_order_record.hpp"

namespace {

// Times two line parsers over generated JSON lines. main builds one store at a time and hands it
// to measure with the parser for that kind, so building stays outside the clock and the first
// store is freed before the second is made. Both stores wrap the same order_body, which embeds
// location twice, in members of their own. The text depends only on the line number, so runs see
// the same input.
constexpr std::size_t kLines = 100'000;
constexpr int kRounds = 5;

// Returns the members without a trailing comma, so the caller places the separators. The contact
// name mixes two forms a reader must handle: the first accented letter stays a JSON escape to
// decode, the second is in the line as the character itself. House numbers stay within 100 to 999:
// n = 905 gives 100 + 5 = 105.
std::string location(std::string_view prefix, std::size_t n) {
  const auto key = [&](std::string_view suffix) {
    std::string k(1, '"');
    k.append(prefix).append(suffix).append("\":");
    return k;
  };
  return key("ContactName") + "\"Jos\\u00e9 Mart\u00edn " + std::to_string(n) + "\"," +  //
         key("CompanyName") + "\"Main Street Pharmacy\"," +                              //
         key("AddressLine1") + "\"" + std::to_string(100 + n % 900) + " Main Street\"," + key("AddressLine2") +
         "\"Suite \\\"B\\\"\"," +  //
         key("City") + "\"Springfield\"," + key("State") + "\"IL\"," + key("PostalCode") + "\"62704\"," +
         key("Country") + "\"USA\"," + key("Comments") + "\"Ring twice\\nthen wait\"," + key("Email") +
         "\"desk@example.com\"," + key("Phone") + "\"(217) 555-0100\"," + key("Category") + "\"Residential\"," +
         key("LatitudeLongitude") + "\"39.7817,-89.6501\"";
}

std::string order_body(std::size_t n) {
  return "\"Description\":\"Order " + std::to_string(n) + "\",\"RxList\":\"RX" + std::to_string(n) + ", RX" +
         std::to_string(n + 1) + "\",\"ReferenceNumber\":\"REF-" + std::to_string(n) +
         "\",\"PriceSetText\":\"Same Day\",\"PriceSetId\":\"42\",\"Refrigerated\":" + (n % 3 ? "false" : "true") +
         ",\"DeclaredValue\":\"12.50\"," + location("CollectionLocation", n) + "," + location("DeliveryLocation", n) +
         ",\"CollectionSignatureRequired\":false,\"DeliverySignatureRequired\":true,"
         "\"SuppressUserNotification\":\"false\",\"TrackingNumber\":\"TRK" +
         std::to_string(n) + "\",\"Status\":" + std::to_string(n % 3) +
         ",\"CreatedDate\":\"2023-11-14T22:13:20.000Z\",\"DeliveryDate\":\"\",\"_id\":\"doc" + std::to_string(n) + "\"";
}

std::vector<std::string> prime_store() {
  std::vector<std::string> lines;
  for (std::size_t n = 0; n < kLines; ++n) {
    if (n % 10 == 9) {
      lines.push_back("{\"$$deleted\":true,\"_id\":\"doc" + std::to_string(n - 1) + "\"}");
    } else {
      lines.push_back("{\"OrderId\":\"P" + std::to_string(n) + "\"," + order_body(n) +
                      ",\"ZipServiceArea\":true,\"comments\":\"Leave at back door\",\"Notes\":\"\"}");
    }
  }
  return lines;
}

std::vector<std::string> computer_store() {
  std::vector<std::string> lines;
  for (std::size_t n = 0; n < kLines; ++n) {
    if (n % 10 == 9) {
      lines.push_back("{\"$$deleted\":true,\"_id\":\"doc" + std::to_string(n - 1) + "\"}");
    } else {
      lines.push_back("{\"TicketNumber\":\"T" + std::to_string(n) + "\",\"Comments\":\"Leave at back door\"," +
                      order_body(n) + "}");
    }
  }
  return lines;
}

template <class Parse>
void measure(const char* kind, const std::vector<std::string>& lines, Parse parse) {
  std::size_t bytes = 0;
  // The lines hold no newline; the extra byte counts the one each would have in a file.
  for (const auto& line : lines) bytes += line.size() + 1;
  double best = 1e300;
  std::size_t failed = 0;
  std::size_t kept = 0;  // keeps the records observable
  for (int round = 0; round < kRounds; ++round) {
    // Reset per round, so the printed count is for one pass, while kept runs on over all rounds.
    failed = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& line : lines) {
      // The record dies at the end of each iteration, so freeing it is part of the measured time.
      const auto record = parse(line);
      if (!record) {
        ++failed;
        continue;
      }
      kept += record->document_id.size();
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::printf("%-11s %zu lines (%.1f MB): %.0f lines/s, %.0f MB/s, %zu failed, checksum %zu\n", kind, lines.size(),
              static_cast<double>(bytes) / 1e6, static_cast<double>(lines.size()) / best,
              static_cast<double>(bytes) / 1e6 / best, failed, kept % 1000);
}

}  // namespace

int main() {
  measure("PrimeRx", prime_store(), ve::legacy::json_parse_legacy_prime_rx_order);
  measure("ComputerRx", computer_store(), ve::legacy::json_parse_legacy_computer_rx_order);
}
