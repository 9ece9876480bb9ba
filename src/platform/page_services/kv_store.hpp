// One key-value store: a JSON object held in memory and kept in one file.
#pragma once
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/platform/files/atomic_file.hpp"

namespace ve::platform {

// Deepest nesting a store file may have; a deeper one counts as damaged.
inline constexpr int kMaxStoreDepth = 256;

class KeyValueStore {
 public:
  // The file's members laid over the defaults; a missing file gives the defaults.
  // So does a file that cannot be read, is not one JSON object or nests deeper than
  // kMaxStoreDepth: it is left as it
  // is and renamed to "{name}.bad-{UTC time}" just before the first save, so the
  // user's old content is never overwritten. Blocking: reads the file.
  static std::expected<std::shared_ptr<KeyValueStore>, std::string> open(std::filesystem::path file,
                                                                         nlohmann::ordered_json defaults,
                                                                         bool auto_save);

  const std::filesystem::path& file() const { return file_; }
  bool auto_save() const { return auto_save_; }

  // In memory only; safe from any thread.
  std::pair<nlohmann::ordered_json, bool> get(const std::string& key) const;
  void set(const std::string& key, nlohmann::ordered_json value);
  bool has(const std::string& key) const;
  bool erase(const std::string& key);
  void clear();
  void reset();  // back to the defaults
  std::vector<std::string> keys() const;
  nlohmann::ordered_json values() const;
  nlohmann::ordered_json entries() const;  // [[key, value], ...]
  std::size_t length() const;

  // Reads the file again (missing: the defaults); a damaged file leaves memory as it was.
  std::expected<void, std::string> reload();
  // Writes the whole object as it is when the write starts, atomically; blocking.
  std::expected<void, std::string> save();

 private:
  KeyValueStore(std::filesystem::path file, nlohmann::ordered_json defaults, bool auto_save)
      : file_(std::move(file)), defaults_(std::move(defaults)), auto_save_(auto_save) {}

  const std::filesystem::path file_;
  const nlohmann::ordered_json defaults_;
  const bool auto_save_;
  mutable std::mutex mutex_;
  nlohmann::ordered_json data_ = nlohmann::ordered_json::object();
  std::optional<std::string> damage_;  // set while the damaged file is still in place; guarded by save_mutex_
  std::mutex save_mutex_;              // one write at a time, so the last to finish holds the newest content
};

}  // namespace ve::platform
