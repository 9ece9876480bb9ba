// Key pairs and signatures made with Debian's minisign at test time, so the
// verifier is checked against the real tool rather than against itself.
#pragma once
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/support/files.hpp"

namespace ve::testing {

class MinisignKeys {
 public:
  MinisignKeys(const std::filesystem::path& dir, const std::string& name)
      : public_key(dir / (name + ".pub")), secret_key(dir / (name + ".key")) {
    run("minisign -G -W -f -p " + q(public_key) + " -s " + q(secret_key) + " </dev/null");
  }

  // Signs the file into "<file>.minisig"; legacy signs the whole file instead of its hash.
  std::filesystem::path sign(const std::filesystem::path& file, bool legacy = false,
                             const std::string& comment = "version:test") const {
    auto signature = file;
    signature += ".minisig";
    run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + q(secret_key) + " -m " + q(file) + " -x " +
        q(signature) + " -t " + q(comment) + " </dev/null");
    return signature;
  }

  std::string public_key_file() const { return read_text(public_key); }
  // The form the program's configuration holds: the key file in Base64.
  std::string public_key_base64() const { return base64_of_file(public_key); }

  static std::string base64_of_file(const std::filesystem::path& file) {
    const std::string bytes = read_text(file);
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
  }

  std::filesystem::path public_key, secret_key;

 private:
  static std::string q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }
  static void run(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("failed: " + command);
  }
};

}  // namespace ve::testing
