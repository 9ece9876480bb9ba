// Rows and lines of ComputerRx order files as the pharmacy system writes them.
#pragma once
#include <string>
#include <vector>

#include "src/computer_rx/tab_file.hpp"
#include "src/settings/settings_views.hpp"

namespace ve::testing {

struct TabItem {
  std::string ticket = "T100";
  std::string rx = "111";
  std::string c3;  // long form: text after the comma
  std::string c4;  // long form: text after " for "
};

// One row 0 of 16 columns: the item, then the delivery address and declared value.
inline computer_rx::TabRow tab_row(const TabItem& item) {
  return {"H", item.ticket, item.rx,    item.c3, item.c4, "",   "",      "",
          "",  "Ann Lee",   "9 Elm Rd", "Apt 2", "Salem", "OR", "97301", "12.50"};
}

// The same row as one line of a file.
inline std::string tab_line(const TabItem& item) {
  std::string line;
  for (const auto& column : tab_row(item)) line += (line.empty() ? "" : "\t") + column;
  return line + "\r\n";
}

inline settings::StoredLocation ship_from() {
  return {"Acme Pharmacy", "1 Main St", "Suite 9", "Springfield", "IL", "62701", "Pat Doe", "555-0100"};
}

inline settings::StoredLocationDefaults price_level() { return {"PL-3", "Same Day", 7, 1.0f}; }

}  // namespace ve::testing
