// The events the backend sends the page, one line each: emitters name an event
// by its constant here, never by a literal. ui/shell/events.ts lists the same
// names in the same order with their payloads, and its test holds the two together.
#pragma once
#include <string_view>

namespace ve::commands::page_events {

inline constexpr std::string_view kPrimeOrdersDelivered = "prime-orders-delivered";
inline constexpr std::string_view kPrimeOrdersCanceled = "prime-orders-canceled";
inline constexpr std::string_view kPrimeOrdersExportRefused = "prime-orders-export-refused";
inline constexpr std::string_view kDeliveredOrdersDeletedPrime = "delivered-orders-deleted-prime";
inline constexpr std::string_view kPrimeCsvProcessed = "prime-csv-processed";
inline constexpr std::string_view kPrimeImportRefusal = "prime-import-refusal";
inline constexpr std::string_view kComputerOrdersDelivered = "computer-orders-delivered";
inline constexpr std::string_view kComputerOrdersCanceled = "computer-orders-canceled";
inline constexpr std::string_view kDeliveredOrdersDeletedComputer = "delivered-orders-deleted-computer";
inline constexpr std::string_view kComputerTabProcessed = "computer-tab-processed";

}  // namespace ve::commands::page_events
