#include "src/sftp/known_hosts.hpp"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

#include "config/app_config.hpp"
#include "src/platform/desktop/known_folders.hpp"
#include "src/platform/files/atomic_file.hpp"
#include "src/platform/files/whole_file.hpp"
#include "src/text/crypto.hpp"

namespace ve::sftp {
namespace {

namespace fs = std::filesystem;

// Two first connections may race; the read, the check and the rewrite go together.
std::mutex file_mutex;

// OpenSSH's host field: the bare name for port 22, "[name]:port" otherwise.
std::string entry_name(std::string_view host, std::uint16_t port) {
  std::string name(host);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return port == 22 ? name : "[" + name + "]:" + std::to_string(port);
}

// A blank, comma or control character would split or forge the file's fields.
bool fits_a_line(std::string_view name) {
  return std::none_of(name.begin(), name.end(),
                      [](unsigned char c) { return c <= 0x20 || c == 0x7F || c == ',' || c == '#'; });
}

// A line led by @ (a marker) or | (a hashed name) is passed over when the file is
// read, and an empty name makes the key type read as the host: a host recorded so
// would be a first contact at every check.
bool reads_back_as_a_host(std::string_view name) {
  return !name.empty() && !name.starts_with('@') && !name.starts_with('|');
}

// The key's algorithm name leads its wire form as a length-prefixed string.
std::optional<std::string> key_type(std::string_view key) {
  if (key.size() < 4) return std::nullopt;
  std::size_t length = 0;
  for (int i = 0; i < 4; ++i) length = (length << 8) | static_cast<unsigned char>(key[i]);
  if (length == 0 || length > key.size() - 4) return std::nullopt;
  std::string type(key.substr(4, length));
  if (!fits_a_line(type)) return std::nullopt;
  return type;
}

struct Entry {
  std::string hosts, type, key;
};

std::optional<Entry> parse_line(const std::string& line) {
  std::istringstream fields(line);
  Entry e;
  if (!(fields >> e.hosts >> e.type >> e.key)) return std::nullopt;
  // Markers and hashed names are not ours to interpret.
  if (e.hosts.starts_with('#') || e.hosts.starts_with('@') || e.hosts.starts_with('|')) return std::nullopt;
  return e;
}

bool names(const std::string& hosts, std::string_view name) {
  std::istringstream list(hosts);
  for (std::string item; std::getline(list, item, ',');)
    if (item == name) return true;
  return false;
}

std::expected<std::string, std::string> read_file(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    if (ec) return std::unexpected(file.string() + ": " + ec.message());
    return std::string();
  }
  auto content = platform::read_whole_file(file);
  if (content) return std::move(*content);
  const bool opened = content.error().step != platform::FileFailure::Step::Open;
  return std::unexpected((opened ? "cannot read " : "cannot open ") + file.string());
}

}  // namespace

fs::path default_known_hosts_file() { return platform::app_data_dir(config::identifier) / "known_hosts"; }

std::string host_key_fingerprint(std::string_view key) {
  std::string encoded = text::base64(text::sha256(key));
  while (encoded.ends_with('=')) encoded.pop_back();
  return "SHA256:" + encoded;
}

std::expected<void, std::string> check_host_key(const fs::path& file, std::string_view host, std::uint16_t port,
                                                std::string_view key) {
  const std::string name = entry_name(host, port);
  if (!fits_a_line(name) || !reads_back_as_a_host(name))
    return std::unexpected("Cannot record a host key for the host name " + name);
  const auto type = key_type(key);
  if (!type) return std::unexpected("The host key of " + name + " cannot be read");
  const std::string encoded = text::base64(key);

  std::lock_guard lock(file_mutex);
  auto content = read_file(file);
  if (!content) return std::unexpected("Cannot read the recorded host keys: " + content.error());
  bool recorded = false;
  std::istringstream lines(*content);
  for (std::string line; std::getline(lines, line);) {
    auto entry = parse_line(line);
    if (!entry || !names(entry->hosts, name)) continue;
    if (entry->type == *type && entry->key == encoded) return {};
    recorded = true;
  }
  if (recorded)
    return std::unexpected("Host key verification failed: " + name + " presented the key " + host_key_fingerprint(key) +
                           ", which is not the one recorded in " + file.string() +
                           "; remove that host's line to accept a changed key");

  if (!content->empty() && !content->ends_with('\n')) *content += '\n';
  *content += name + " " + *type + " " + encoded + "\n";
  if (auto written = platform::write_file_atomically(file, *content); !written)
    return std::unexpected("Cannot record the host key of " + name + ": " + written.error());
  return {};
}

}  // namespace ve::sftp
