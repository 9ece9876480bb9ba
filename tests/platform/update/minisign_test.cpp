/*
 * Checks minisign signatures made at test time against the parser and verifier. A package is
 * written to a temporary folder and signed there, and the signature text then goes to verification
 * together with a key and the file. Refusals are compared by their exact message, which shows
 * which of the checks caught the problem: format, key id, package signature or trusted comment.
 */
#include "src/platform/update/minisign.hpp"

#include <gtest/gtest.h>

#include "tests/support/files.hpp"
#include "tests/support/minisign_keys.hpp"

namespace ve {
namespace {

// The folder and both key pairs are made once and shared by the tests of the suite; the keys live
// in the folder, so it is created first and deleted last.
class Minisign : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new testing::TempFolder;
    keys = new testing::MinisignKeys(folder->path(), "release");
    stranger = new testing::MinisignKeys(folder->path(), "stranger");
  }
  static void TearDownTestSuite() {
    delete stranger;
    delete keys;
    delete folder;
  }
  // A name used before is overwritten, so a signature made for the earlier content no longer fits.
  std::filesystem::path package(const std::string& name, const std::string& content) {
    auto file = folder->path() / name;
    testing::write_text(file, content);
    return file;
  }
  static platform::MinisignKey release_key() { return *platform::parse_minisign_key(keys->public_key_file()); }

  static testing::TempFolder* folder;
  static testing::MinisignKeys* keys;
  static testing::MinisignKeys* stranger;
};

testing::TempFolder* Minisign::folder = nullptr;
testing::MinisignKeys* Minisign::keys = nullptr;
testing::MinisignKeys* Minisign::stranger = nullptr;

TEST_F(Minisign, VerifiesBothFormsAndReturnsTheTrustedComment) {
  for (bool legacy : {false, true}) {
    auto file = package(legacy ? "legacy.bin" : "hashed.bin", std::string(200'000, 'x') + "end");
    auto signature = testing::read_text(keys->sign(file, legacy, "version:1.0.8"));
    // Guards the test itself: if the signer produced the same form in both rounds, one form would
    // go untested.
    EXPECT_EQ(platform::parse_minisign_signature(signature)->prehashed, !legacy) << "minisign wrote the other form";
    auto verified = platform::verify_minisign(release_key(), signature, file);
    ASSERT_TRUE(verified) << verified.error();
    // The comment comes back without its "trusted comment: " label.
    EXPECT_EQ(*verified, "version:1.0.8");
  }
}

TEST_F(Minisign, TheBase64FormOfTheKeyFileIsTheSameKey) {
  auto a = platform::decode_minisign_key(keys->public_key_base64());
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(a->key_id, release_key().key_id);
  EXPECT_EQ(a->public_key, release_key().public_key);
}

TEST_F(Minisign, RefusesWhatWasNotSignedByTheKey) {
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy" : "prehashed");
    auto file = package("p.bin", "the package as signed");
    auto signature = testing::read_text(keys->sign(file, legacy));

    // The signature was read before this change and still belongs to the old content.
    testing::write_text(file, "the package as signed, then changed");
    EXPECT_EQ(platform::verify_minisign(release_key(), signature, file).error(),
              "the signature does not match the package");

    auto other = package("q.bin", "signed by someone else");
    auto foreign = testing::read_text(stranger->sign(other, legacy));
    EXPECT_EQ(platform::verify_minisign(release_key(), foreign, other).error(),
              "the package is signed with another key");

    // The same key id with another key's signature bytes: caught by the signature, not the id.
    auto stranger_key = *platform::parse_minisign_key(stranger->public_key_file());
    // With the release key's id the stranger's key gets past the id comparison, so the signature
    // check has to refuse it.
    stranger_key.key_id = release_key().key_id;
    // Puts the signed content back, since otherwise the change made above would explain the
    // mismatch and the key would not be tested.
    testing::write_text(file, "the package as signed");
    EXPECT_EQ(platform::verify_minisign(stranger_key, signature, file).error(),
              "the signature does not match the package");
  }
}

TEST_F(Minisign, RefusesAnAlteredTrustedComment) {
  auto file = package("c.bin", "content");
  auto signature = testing::read_text(keys->sign(file, false, "version:1.0.8"));
  auto at = signature.find("version:1.0.8");
  // The 13 characters of "version:1.0.8" are replaced by as many. The package and its own
  // signature still match; only the second signature, which covers the trusted comment, gives the
  // change away.
  signature.replace(at, 13, "version:9.9.9");
  EXPECT_EQ(platform::verify_minisign(release_key(), signature, file).error(),
            "the signature's trusted comment has been altered");
}

TEST_F(Minisign, MalformedInputsAreRefusedWithAReason) {
  auto file = package("m.bin", "content");
  auto good = testing::read_text(keys->sign(file));
  // The signature without its leading untrusted comment line.
  auto second_line = good.substr(good.find('\n') + 1);
  struct Case {
    std::string signature, error;
  };
  // From the outside in: no signature file layout, a signature line that is not Base64, and one
  // that is Base64 but holds only six bytes, too few for a signature.
  const Case cases[] = {
      {"", "the signature is not a minisign signature file"},
      {second_line, "the signature is not a minisign signature file"},
      {"untrusted comment: x\n!!!!\ntrusted comment: y\nAAAA\n", "the signature is not valid Base64"},
      {"untrusted comment: x\nRWQAAAAA\ntrusted comment: y\nAAAA\n",
       "the signature is not an Ed25519 minisign signature"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signature);
    EXPECT_EQ(platform::verify_minisign(release_key(), c.signature, file).error(), c.error);
  }
  // The key goes through the same steps, and six bytes are too few for it as well.
  EXPECT_EQ(platform::parse_minisign_key("untrusted comment: x\nRWQAAAAA\n").error(),
            "the public key is not an Ed25519 minisign key");
  EXPECT_EQ(platform::decode_minisign_key("not base64!").error(), "the public key is not valid Base64");
}

}  // namespace
}  // namespace ve
