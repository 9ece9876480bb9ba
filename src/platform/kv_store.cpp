/*
 * Keeps a JSON object of named values in memory and loads it from and saves it to one file.
 * Loading lays the file's keys over the defaults, both in open and in reload. One mutex guards the
 * data, and a second one puts saves in sequence, so values can be read and changed while a file is
 * being written.
 */
#include "src/platform/kv_store.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ve::platform {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// The file's object laid over the defaults; nothing when the file is missing.
std::expected<ordered_json, std::string> read_store_file(const fs::path& file, const ordered_json& defaults) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    // Only a missing file yields the defaults; an empty one fails as invalid JSON below. errno is
    // copied next because building the message could change it.
    if (errno == ENOENT) return defaults;
    const int err = errno;
    return std::unexpected("cannot read " + file.string() + ": " + std::strerror(err) + " (os error " +
                           std::to_string(err) + ")");
  }
  std::string text;
  char buf[8192];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  const bool failed = std::ferror(f);
  std::fclose(f);
  if (failed) return std::unexpected("cannot read " + file.string());

  ordered_json parsed;
  try {
    parsed = ordered_json::parse(text);
  } catch (const ordered_json::parse_error& e) {
    return std::unexpected("the store file " + file.string() + " is not valid JSON (" + e.what() +
                           "); it was left as it is and not loaded");
  }
  if (!parsed.is_object())
    return std::unexpected("the store file " + file.string() +
                           " does not hold a JSON object; it was left as it is and not loaded");
  ordered_json data = defaults;
  // Only top-level keys are merged. Defaults {"a":1,"b":{"x":1,"y":2}} with a file of
  // {"b":{"x":5}} give {"a":1,"b":{"x":5}}: the file's value replaces b whole.
  for (auto& [key, value] : parsed.items()) data[key] = std::move(value);
  return data;
}

}  // namespace

std::expected<std::shared_ptr<KeyValueStore>, std::string> KeyValueStore::open(fs::path file, ordered_json defaults,
                                                                              bool auto_save) {
  if (!defaults.is_object()) defaults = ordered_json::object();
  auto data = read_store_file(file, defaults);
  if (!data) return std::unexpected(data.error());
  std::shared_ptr<KeyValueStore> store(new KeyValueStore(std::move(file), std::move(defaults), auto_save));
  store->data_ = std::move(*data);
  return store;
}

// The flag tells a stored null from a missing key, as both give null. The value is a copy, usable
// after the lock is released.
std::pair<ordered_json, bool> KeyValueStore::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = data_.find(key);
  if (it == data_.end()) return {nullptr, false};
  return {*it, true};
}

void KeyValueStore::set(const std::string& key, ordered_json value) {
  std::lock_guard lock(mutex_);
  data_[key] = std::move(value);
}

bool KeyValueStore::has(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return data_.contains(key);
}

bool KeyValueStore::erase(const std::string& key) {
  std::lock_guard lock(mutex_);
  return data_.erase(key) > 0;
}

// Removes the defaults as well, unlike reset; the next load brings them back.
void KeyValueStore::clear() {
  std::lock_guard lock(mutex_);
  data_ = ordered_json::object();
}

void KeyValueStore::reset() {
  std::lock_guard lock(mutex_);
  data_ = defaults_;
}

// Keys come in the order kept by ordered_json, the same as in values and entries.
std::vector<std::string> KeyValueStore::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [key, value] : data_.items()) out.push_back(key);
  return out;
}

ordered_json KeyValueStore::values() const {
  std::lock_guard lock(mutex_);
  ordered_json out = ordered_json::array();
  for (const auto& [key, value] : data_.items()) out.push_back(value);
  return out;
}

ordered_json KeyValueStore::entries() const {
  std::lock_guard lock(mutex_);
  ordered_json out = ordered_json::array();
  for (const auto& [key, value] : data_.items()) out.push_back(ordered_json::array({key, value}));
  return out;
}

std::size_t KeyValueStore::length() const {
  std::lock_guard lock(mutex_);
  return data_.size();
}

// Reads the file before taking the lock, so others are not held up by the disk. A failure leaves
// the data untouched; success discards unsaved changes.
std::expected<void, std::string> KeyValueStore::reload() {
  auto data = read_store_file(file_, defaults_);
  if (!data) return std::unexpected(data.error());
  std::lock_guard lock(mutex_);
  data_ = std::move(*data);
  return {};
}

// save_mutex_ is held from the snapshot to the end of the write, so an older snapshot cannot
// overwrite a newer one. Take it before mutex_, never the other way round.
std::expected<void, std::string> KeyValueStore::save() {
  std::lock_guard writing(save_mutex_);
  std::string text;
  {
    std::lock_guard lock(mutex_);
    // Invalid UTF-8 is written as the replacement character; the default handler would throw
    // instead.
    text = data_.dump(2, ' ', false, ordered_json::error_handler_t::replace);
  }
  text += '\n';
  return write_file_atomically(file_, text);
}

}  // namespace ve::platform
