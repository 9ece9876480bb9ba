// One legacy record read from a whole text, shown as the compact JSON it is written
// back as, or as the reader's error with its position.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "src/json/strict_reader.hpp"

namespace ve::testing {

template <class T>
std::string written(const T& record) {
  nlohmann::ordered_json j;
  to_json(j, record);
  return j.dump();
}

template <class T>
std::string outcome(const json::Read<T>& read) {
  return read ? written(*read) : read.error().text();
}

// A record reader run on a text that holds the record and nothing after it.
template <class T>
std::string read_whole(json::Read<T> (*reader)(json::Reader&), std::string_view text) {
  json::Reader r(text);
  auto record = reader(r);
  if (!record) return record.error().text();
  if (auto end = r.finish(); !end) return end.error().text();
  return written(*record);
}

struct RecordCase {
  std::string input;
  std::string expected;  // the written record, or the error text
};

}  // namespace ve::testing
