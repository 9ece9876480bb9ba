/*
 * Keeps a JSON object in memory and moves it to and from one file. Opening and reloading go
 * through the same reader, which lays the file over the defaults and names any damage; the
 * accessors then work on memory alone under one mutex. Saving takes a second mutex first, moves a
 * damaged file out of the way, copies the object to text under the data mutex and writes it with
 * that mutex released. Changing a value never writes to disk by itself, even with auto_save set.
 */
#include "src/platform/page_services/kv_store.hpp"

#include <ctime>
#include <optional>

#include "src/platform/files/whole_file.hpp"
#include "src/platform/log/log.hpp"
#include "src/platform/os_error.hpp"

namespace ve::platform {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

constexpr std::string_view kLogTarget = "vazazovid_urirudav_uri::store";

// When damage is set, data holds the defaults alone, so the caller has a usable object either way.
struct StoreFile {
  ordered_json data;
  std::optional<std::string> damage;  // why the file on disk could not be taken
};

std::expected<std::string, std::string> read_whole(const fs::path& file) {
  auto text = read_whole_file(file);
  if (text) return std::move(*text);
  // A failure to open carries the system's reason; a failure in a later step gets one fixed text.
  if (text.error().step == FileFailure::Step::Open) return std::unexpected(os_error_text(text.error().code));
  return std::unexpected(std::string("read error"));
}

// The file's object laid over the defaults; the defaults alone when the file is
// missing or damaged, with the damage named.
StoreFile read_store_file(const fs::path& file, const ordered_json& defaults) {
  std::error_code ec;
  // The link itself is examined, not its target, so a dangling symbolic link counts as a file that
  // cannot be read rather than as a missing one.
  if (!fs::exists(fs::symlink_status(file, ec))) return {defaults, std::nullopt};
  auto text = read_whole(file);
  if (!text) return {defaults, "it cannot be read: " + text.error()};
  ordered_json parsed;
  // Copying or writing a value recurses once per level, so a file nested without
  // bound would overflow the stack wherever the store hands its values on.
  struct TooDeep {};
  const auto within_depth = [](int depth, ordered_json::parse_event_t event, ordered_json&) {
    using Event = ordered_json::parse_event_t;
    // `depth` counts the levels around the one that starts here.
    if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxStoreDepth) throw TooDeep{};
    return true;
  };
  try {
    parsed = ordered_json::parse(*text, within_depth);
  } catch (const ordered_json::parse_error& e) {
    return {defaults, std::string("it is not valid JSON (") + e.what() + ")"};
  } catch (const TooDeep&) {
    return {defaults, "it nests deeper than " + std::to_string(kMaxStoreDepth) + " levels"};
  }
  if (!parsed.is_object()) return {defaults, std::string("it does not hold a JSON object")};
  ordered_json data = defaults;
  // The overlay covers the top level only. Defaults {"a":1,"b":2} and a file {"b":3,"c":4} give
  // {"a":1,"b":3,"c":4}, while a nested object in the file replaces the default one whole.
  for (auto& [key, value] : parsed.items()) data[key] = std::move(value);
  return {std::move(data), std::nullopt};
}

// "settings.json.bad-20261215T101500Z", with "-2", "-3"... when that is taken.
fs::path aside_name(const fs::path& file) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  fs::path aside = file;
  aside += std::string(".bad-") + stamp;
  std::error_code ec;
  // The name has to be free, since renaming onto an existing file would replace it. Two damaged
  // files set aside within the same second get different names this way.
  for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) {
    aside = file;
    aside += std::string(".bad-") + stamp + "-" + std::to_string(n);
  }
  return aside;
}

}  // namespace

std::expected<std::shared_ptr<KeyValueStore>, std::string> KeyValueStore::open(fs::path file, ordered_json defaults,
                                                                               bool auto_save) {
  // Keeps the rule that data_ is always an object, on which lookup and assignment by key rely.
  if (!defaults.is_object()) defaults = ordered_json::object();
  auto read = read_store_file(file, defaults);
  if (read.damage)
    log::warn(kLogTarget, "the store file " + file.string() + " is damaged (" + *read.damage +
                              "); the defaults are used and the file is kept aside when the store is next saved");
  // The constructor is private, so make_shared cannot reach it. The file name and defaults are
  // moved away here, after their last use above.
  std::shared_ptr<KeyValueStore> store(new KeyValueStore(std::move(file), std::move(defaults), auto_save));
  store->data_ = std::move(read.data);
  store->damage_ = std::move(read.damage);
  return store;
}

std::pair<ordered_json, bool> KeyValueStore::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = data_.find(key);
  // The flag separates an absent key from a key whose stored value is null.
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
  // Removes the key from memory only. If it has a default, that default returns on reset, and also
  // on a reload of a file without the key.
  return data_.erase(key) > 0;
}

void KeyValueStore::clear() {
  std::lock_guard lock(mutex_);
  // An empty object rather than null, and without the defaults, which is what sets this apart from
  // reset.
  data_ = ordered_json::object();
}

void KeyValueStore::reset() {
  std::lock_guard lock(mutex_);
  data_ = defaults_;
}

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

// Keys and values are paired under a single lock, in insertion order. Separate calls to keys() and
// values() could see different states if another thread writes in between.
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

std::expected<void, std::string> KeyValueStore::reload() {
  // Reading and parsing happen before the lock is taken, so other threads wait just for the final
  // move. Changes not yet saved are replaced by what the file holds.
  auto read = read_store_file(file_, defaults_);
  if (read.damage)
    return std::unexpected("the store file " + file_.string() + " was not loaded again: " + *read.damage);
  std::lock_guard lock(mutex_);
  data_ = std::move(read.data);
  return {};
}

std::expected<void, std::string> KeyValueStore::save() {
  std::lock_guard writing(save_mutex_);
  // This must come before the write, which would otherwise replace the damaged file.
  if (damage_) {
    // Whatever the user had in the damaged file stays on disk beside the new one.
    const fs::path aside = aside_name(file_);
    std::error_code ec;
    fs::rename(file_, aside, ec);
    // A file that has vanished needs no keeping, so saving goes on. After any other error damage_
    // stays set, and the next save tries the move again.
    if (ec && ec != std::errc::no_such_file_or_directory)
      return std::unexpected("the damaged store file " + file_.string() + " could not be moved aside, so it was not " +
                             "overwritten: " + ec.message());
    if (!ec)
      log::warn(kLogTarget, "the damaged store file " + file_.string() + " was moved aside to " + aside.string());
    // Cleared once the old file is out of the way, so that later saves do not set aside the good
    // file written below.
    damage_.reset();
  }
  std::string text;
  {
    // Held just while the text is made, so readers and writers are not kept waiting for the disk.
    // Taken after save_mutex_, an order that any new code needing both must follow.
    std::lock_guard lock(mutex_);
    // By default dump throws on a string that is not valid UTF-8; here the bad bytes are written
    // as replacement characters instead.
    text = data_.dump(2, ' ', false, ordered_json::error_handler_t::replace);
  }
  text += '\n';
  return write_file_atomically(file_, text);
}

}  // namespace ve::platform
