// libFuzzer target for what the update source serves: the manifest, minisign key
// files and signature files, and the download's check of the signed version. An
// offer is always an https package of a MAJOR.MINOR.PATCH version, a signature that
// checks out names the trusted comment it was read with, a key reads the same from
// its file, from the file in Base64 and from its own key line written back, and a
// comment passes for a version only when it names that one alone.
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "src/platform/update/minisign.hpp"
#include "src/platform/update/update_manifest.hpp"
#include "src/text/crypto.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace {

using namespace ve::platform;

// A test key of our own; the seeds hold signatures of the package below made with it.
constexpr std::string_view kKeyFile =
    "untrusted comment: minisign public key 45C5F5F2C2339674\n"
    "RWR0ljPC8vXFRfF69vUZrHFBv4c34KBd/iOgCyjS2PlXg1nabOuA1YDR\n";
constexpr std::string_view kPackage = "package\n";

struct Fixture {
  MinisignKey key;
  std::filesystem::path package;
};

const Fixture& fixture() {
  static const Fixture made = [] {
    Fixture f{*parse_minisign_key(kKeyFile),
              std::filesystem::temp_directory_path() / ("ve-fuzz-package-" + std::to_string(getpid()))};
    std::ofstream(f.package, std::ios::binary) << kPackage;
    std::atexit([] { std::filesystem::remove(fixture().package); });
    return f;
  }();
  return made;
}

bool is_version(std::string_view text) {
  int parts = 0;
  for (std::size_t at = 0; at <= text.size(); ++parts) {
    const std::size_t dot = std::min(text.find('.', at), text.size());
    if (dot == at) return false;
    for (std::size_t i = at; i < dot; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    at = dot + 1;
  }
  return parts == 3;
}

void check_signature(std::string_view signature_file) {
  const auto signature = parse_minisign_signature(signature_file);
  const auto comment = verify_minisign(fixture().key, signature_file, fixture().package);
  VE_FUZZ_CHECK(!comment || (signature && *comment == signature->trusted_comment));
}

bool same_key(const MinisignKey& a, const MinisignKey& b) {
  return a.key_id == b.key_id && a.public_key == b.public_key;
}

void check_key(std::string_view file) {
  const auto key = parse_minisign_key(file);
  const auto decoded = decode_minisign_key(ve::text::base64(file));
  VE_FUZZ_CHECK(key.has_value() == decoded.has_value());
  if (!key) return;
  VE_FUZZ_CHECK(same_key(*key, *decoded));
  std::string bytes = "Ed";
  bytes.append(key->key_id.begin(), key->key_id.end());
  bytes.append(key->public_key.begin(), key->public_key.end());
  const auto again = parse_minisign_key(ve::text::base64(bytes));
  VE_FUZZ_CHECK(again && same_key(*again, *key));
}

void check_version(std::string_view comment) {
  if (!check_signed_version(comment, "1.0.8")) return;
  VE_FUZZ_CHECK(comment.find("version:1.0.8") != std::string_view::npos);
  VE_FUZZ_CHECK(!check_signed_version(std::string(comment) + " version:1.0.8", "1.0.8"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto manifest = parse_update_manifest(text, "linux-x86_64-deb");
  if (manifest && *manifest) {
    const UpdateOffer& offer = **manifest;
    VE_FUZZ_CHECK(offer.url.starts_with("https://") && is_version(offer.version));
    check_signature(offer.signature_file);
  }
  check_key(text);
  (void)decode_minisign_key(text);
  check_signature(text);
  check_version(text);
  return 0;
}
