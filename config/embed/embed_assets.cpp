// ve-embed-assets --dir DIR --symbol NAME --out FILE.cpp
// Turns every regular file under DIR into a Brotli-compressed entry of the asset
// table NAME (see config/asset_table.hpp), with a SHA-256 source hash per script.
#include <brotli/encode.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "config/embed/perfect_hash.hpp"

namespace fs = std::filesystem;

namespace {

struct Options {
  fs::path dir;
  std::string symbol;
  fs::path out;
};

struct Asset {
  std::string key;  // "/" + path relative to DIR
  std::vector<unsigned char> compressed;
  std::string script_hash;  // empty unless a .js file
};

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

bool is_identifier(std::string_view s) {
  if (s.empty() || (std::isdigit(static_cast<unsigned char>(s[0])) != 0)) return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; });
}

Options parse_args(int argc, char** argv) {
  Options opts;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) fail("missing value after " + std::string(arg));
    const char* value = argv[++i];
    if (arg == "--dir")
      opts.dir = value;
    else if (arg == "--symbol")
      opts.symbol = value;
    else if (arg == "--out")
      opts.out = value;
    else
      fail("unknown option " + std::string(arg));
  }
  if (opts.dir.empty() || opts.symbol.empty() || opts.out.empty()) {
    fail("usage: ve-embed-assets --dir DIR --symbol NAME --out FILE.cpp");
  }
  if (!is_identifier(opts.symbol)) fail("--symbol must be a C++ identifier: " + opts.symbol);
  return opts;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size < 0) fail("cannot open " + path.string());
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  in.read(bytes.data(), size);
  if (!in) fail("cannot read " + path.string());
  return bytes;
}

std::vector<unsigned char> compress(std::string_view bytes, const fs::path& path) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(bytes.size()));
  std::size_t size = out.size();
  if (out.empty() ||
      BrotliEncoderCompress(BROTLI_MAX_QUALITY, 22, BROTLI_MODE_GENERIC, bytes.size(),
                            reinterpret_cast<const std::uint8_t*>(bytes.data()), &size, out.data()) == BROTLI_FALSE) {
    fail("cannot compress " + path.string());
  }
  out.resize(size);
  return out;
}

// The form a Content-Security-Policy script-src accepts: 'sha256-<padded Base64>'.
std::string script_hash(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int digest_size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &digest_size, EVP_sha256(), nullptr) != 1) {
    fail("SHA-256 failed");
  }
  std::array<unsigned char, 4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1> base64{};
  const int length = EVP_EncodeBlock(base64.data(), digest.data(), static_cast<int>(digest_size));
  return "'sha256-" + std::string(reinterpret_cast<const char*>(base64.data()), length) + "'";
}

std::vector<Asset> collect(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) fail("asset folder not found: " + dir.string());

  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file()) files.push_back(it->path());
  }
  if (ec) fail("cannot list " + dir.string() + ": " + ec.message());
  if (files.empty()) fail("asset folder is empty: " + dir.string());

  std::vector<Asset> assets;
  for (const fs::path& file : files) {
    const std::string bytes = read_file(file);
    Asset asset{"/" + file.lexically_relative(dir).generic_string(), compress(bytes, file), {}};
    if (asset.key.ends_with(".js")) asset.script_hash = script_hash(bytes);
    assets.push_back(std::move(asset));
  }
  // Directory order differs between machines; the output must not.
  std::sort(assets.begin(), assets.end(), [](const Asset& a, const Asset& b) { return a.key < b.key; });
  return assets;
}

// Octal escapes have at most three digits, so a following digit can never join them.
void append_string_literal(std::string& out, std::string_view s) {
  out += "std::string_view(\"";
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || u < 0x20 || u > 0x7e) {
      const char octal[] = {'\\', static_cast<char>('0' + (u >> 6)), static_cast<char>('0' + ((u >> 3) & 7)),
                            static_cast<char>('0' + (u & 7))};
      out.append(octal, sizeof octal);
    } else {
      out += c;
    }
  }
  out += "\", " + std::to_string(s.size()) + ")";
}

void append_bytes(std::string& out, const std::vector<unsigned char>& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.reserve(out.size() + bytes.size() * 5 + bytes.size() / 32);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char literal[] = {'0', 'x', kHex[bytes[i] >> 4], kHex[bytes[i] & 15], ','};
    out.append(literal, sizeof literal);
    if (i % 32 == 31) out += '\n';
  }
}

std::string generate(const Options& opts, const std::vector<Asset>& assets) {
  std::vector<std::string> keys;
  for (const Asset& a : assets) keys.push_back(a.key);
  const ve::config::embed::PerfectHash index = ve::config::embed::build_perfect_hash(keys);

  std::string out;
  out += "// Generated by ve-embed-assets from " + opts.dir.generic_string() + "; do not edit.\n";
  out += "#include \"config/asset_table.hpp\"\n\nnamespace ve::config {\n\n";
  out += "extern const AssetTable " + opts.symbol + ";\n\nnamespace {\n\n";
  for (std::size_t slot = 0; slot < index.slot_order.size(); ++slot) {
    const Asset& a = assets[index.slot_order[slot]];
    out += "// " + std::to_string(slot) + ": " + std::to_string(a.compressed.size()) + " bytes\n";
    out += "const unsigned char kData" + std::to_string(slot) + "[] = {\n";
    append_bytes(out, a.compressed);
    out += "};\n\n";
  }
  out += "const AssetEntry kEntries[] = {\n";
  for (std::size_t slot = 0; slot < index.slot_order.size(); ++slot) {
    out += "    {";
    append_string_literal(out, assets[index.slot_order[slot]].key);
    out += ", kData" + std::to_string(slot) + "},\n";
  }
  out += "};\n\nconst std::uint32_t kDisplacements[] = {";
  for (const std::uint32_t d : index.displacements) out += std::to_string(d) + "u, ";
  out += "};\n\n";

  std::vector<std::string_view> hashes;
  for (const Asset& a : assets) {
    if (!a.script_hash.empty()) hashes.push_back(a.script_hash);
  }
  if (!hashes.empty()) {
    out += "const std::string_view kScriptHashes[] = {\n";
    for (const std::string_view h : hashes) {
      out += "    ";
      append_string_literal(out, h);
      out += ",\n";
    }
    out += "};\n\n";
  }
  out += "}  // namespace\n\n";
  out += "const AssetTable " + opts.symbol + " = {\n";
  out += "    .index_key = " + std::to_string(index.index_key) + "ULL,\n";
  out += "    .displacements = kDisplacements,\n";
  out += "    .entries = kEntries,\n";
  out += std::string("    .script_hashes = ") + (hashes.empty() ? "{}" : "kScriptHashes") + ",\n";
  out += "};\n\n}  // namespace ve::config\n";
  return out;
}

// Leaves an identical file alone so its object is not rebuilt; replaces atomically otherwise.
void write_if_changed(const fs::path& out, const std::string& content) {
  std::error_code ec;
  if (fs::is_regular_file(out, ec) && read_file(out) == content) return;
  if (out.has_parent_path()) fs::create_directories(out.parent_path());

  const fs::path temp = out.string() + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    file.close();
    if (!file) {
      fs::remove(temp, ec);
      fail("cannot write " + temp.string());
    }
  }
  fs::rename(temp, out, ec);
  if (ec) {
    const std::string reason = ec.message();
    fs::remove(temp, ec);
    fail("cannot replace " + out.string() + ": " + reason);
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options opts = parse_args(argc, argv);
    const std::vector<Asset> assets = collect(opts.dir);
    write_if_changed(opts.out, generate(opts, assets));
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "ve-embed-assets: " << e.what() << '\n';
    return 1;
  }
}
