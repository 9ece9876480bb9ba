/*
 * Turns the manifest's JSON text into the offer for one platform. The text must pass the size and
 * UTF-8 checks before the schemas drive the parse; a hand-written reader handles the platforms
 * map, whose keys are not fixed. All entries are parsed, so a malformed one for another platform
 * fails the manifest, but only the chosen entry has its address and Base64 checked. A platform
 * without an entry is a success with an empty optional.
 */
#include "src/platform/update/update_manifest.hpp"

#include <vector>

#include "config/app_config.hpp"
#include "src/json/record_schema.hpp"
#include "src/platform/update/sodium_base64.hpp"
#include "src/text/utf8.hpp"

namespace ve::platform {

struct PlatformEntry {
  std::string url;
  std::string signature;
};

// Every platform's entry, in the order written; a key twice is refused.
struct PlatformEntries {
  std::vector<std::pair<std::string, PlatformEntry>> entries;
};

struct Manifest {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  PlatformEntries platforms;
};

namespace {

constexpr json::Schema<PlatformEntry, 2> kEntrySchema{
    "PlatformEntry",
    {json::field<PlatformEntry, &PlatformEntry::url>("url", json::Presence::required),
     json::field<PlatformEntry, &PlatformEntry::signature>("signature", json::Presence::required)},
    json::Forms::object};

}  // namespace

json::Read<> read_into(json::Reader& reader, PlatformEntry& value) {
  return json::read_record_into(reader, kEntrySchema, value);
}

// Reads a key, a colon and an entry per turn until next_member reports no more; `first` tells the
// reader whether a member has come before.
json::Read<> read_into(json::Reader& reader, PlatformEntries& value) {
  if (reader.peek_token() != '{') return std::unexpected(reader.invalid_type("a map of platforms"));
  reader.bump();
  for (bool first = true;; first = false) {
    auto more = reader.next_member(first);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    auto key = reader.read_key();
    if (!key) return std::unexpected(key.error());
    std::string name(*key);
    // Checked before the entry is read, so a second block for a platform can neither replace nor
    // hide the first. The plain search stays short because the manifest's size is limited.
    for (const auto& [seen, entry] : value.entries)
      if (seen == name) return std::unexpected(reader.record_error('}', "duplicate platform `" + name + "`"));
    if (auto colon = reader.read_colon(); !colon) return colon;
    PlatformEntry entry;
    if (auto read = read_into(reader, entry); !read) return read;
    value.entries.emplace_back(std::move(name), std::move(entry));
  }
  return reader.close_object();
}

namespace {

constexpr json::Schema<Manifest, 4> kManifestSchema{
    "UpdateManifest",
    {json::field<Manifest, &Manifest::version>("version", json::Presence::required),
     json::field<Manifest, &Manifest::notes>("notes"), json::field<Manifest, &Manifest::pub_date>("pub_date"),
     json::field<Manifest, &Manifest::platforms>("platforms", json::Presence::required)},
    json::Forms::object};

}  // namespace

// The target architecture picks the key at compile time; one without a key stops the build.
std::string_view update_platform_key() {
#if defined(__x86_64__)
  return "linux-x86_64-deb";
#elif defined(__aarch64__)
  return "linux-aarch64-deb";
#else
#error "no update platform key for this architecture"
#endif
}

std::expected<std::optional<UpdateOffer>, std::string> parse_update_manifest(std::string_view text,
                                                                             std::string_view platform) {
  if (text.size() > kManifestSizeLimit) return std::unexpected(std::string("the manifest is too large"));
  if (!text::is_utf8(text)) return std::unexpected(std::string("the manifest is not UTF-8 text"));
  auto manifest = json::parse_record(text, kManifestSchema);
  if (!manifest) return std::unexpected(manifest.error().text());
  // Tested before the platform is looked up, so a bad version fails the manifest even when it has
  // no package for this platform.
  if (!config::parse_semantic_version(manifest->version))
    return std::unexpected("the manifest's version \"" + manifest->version + "\" is not a version number");
  for (const auto& [name, entry] : manifest->platforms.entries) {
    // Duplicates were refused while reading, so the first match is the only one.
    if (name != platform) continue;
    if (!entry.url.starts_with("https://"))
      return std::unexpected("the package address is not an https address: " + entry.url);
    auto signature = decode_base64(entry.signature, "the signature");
    if (!signature) return std::unexpected(signature.error());
    return UpdateOffer{
        .version = manifest->version,
        .notes = manifest->notes.value_or(""),
        .pub_date = manifest->pub_date.value_or(""),
        .url = entry.url,
        .signature_file = std::move(*signature),
    };
  }
  return std::nullopt;
}

}  // namespace ve::platform
