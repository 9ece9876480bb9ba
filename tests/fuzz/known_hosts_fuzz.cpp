// libFuzzer target for the SFTP known_hosts file. The input's first line names the
// host, the rest is the file as found. Whatever the file holds: its lines are kept,
// a key it accepted is accepted again, another key for that host is then refused,
// and a refusal leaves the file as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "src/sftp/known_hosts.hpp"
#include "src/text/crypto.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace {

namespace fs = std::filesystem;

std::string wire_key(char fill) { return std::string("\0\0\0\x0bssh-ed25519\0\0\0\x20", 19) + std::string(32, fill); }

const fs::path& known_hosts() {
  static const fs::path file = [] {
    const fs::path folder = fs::temp_directory_path() / ("known_hosts_fuzz." + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder / "known_hosts";
  }();
  return file;
}

void write(const std::string& content) { std::ofstream(known_hosts(), std::ios::binary | std::ios::trunc) << content; }

std::string read() {
  std::ifstream in(known_hosts(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto line_end = text.find('\n');
  if (line_end == std::string_view::npos) return 0;
  const std::string_view host = text.substr(0, line_end);
  const std::string found(text.substr(line_end + 1));
  const std::uint16_t port = size % 2 == 0 ? 22 : 2222;
  const std::string key = wire_key('k');
  const std::string other = wire_key('o');

  write(found);
  if (!ve::sftp::check_host_key(known_hosts(), host, port, key)) {
    VE_FUZZ_CHECK(read() == found);
    return 0;
  }
  const std::string kept = read();
  VE_FUZZ_CHECK(kept.starts_with(found));
  VE_FUZZ_CHECK(ve::sftp::check_host_key(known_hosts(), host, port, key));
  if (found.find(ve::text::base64(other)) == std::string::npos)
    VE_FUZZ_CHECK(!ve::sftp::check_host_key(known_hosts(), host, port, other));
  VE_FUZZ_CHECK(read() == kept);
  return 0;
}
