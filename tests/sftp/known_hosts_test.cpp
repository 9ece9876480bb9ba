/*
 * Exercises check_host_key on a known_hosts file in a temporary folder: a host seen for the first
 * time has its key recorded, and a later contact succeeds only with that same key. The helpers
 * build keys in wire form, so the recorded text can be predicted and handed to ssh-keygen. The
 * fixture's path lies in a folder that does not exist yet, so a test that needs earlier content
 * has to create that folder first.
 */
#include "src/sftp/known_hosts.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "tests/support/files.hpp"

namespace ve::sftp {
namespace {

using ::testing::HasSubstr;
using testing::read_text;
using testing::TempFolder;
using testing::write_text;

// Puts the length in front as four bytes, highest first: the 11 characters of "ssh-ed25519" are
// led by 00 00 00 0B.
std::string ssh_string(std::string_view bytes) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((bytes.size() >> shift) & 0xFF);
  return out + std::string(bytes);
}

// An ed25519 key in its wire form, 32 bytes of `fill`.
std::string ed25519_key(char fill) { return ssh_string("ssh-ed25519") + ssh_string(std::string(32, fill)); }

class KnownHosts : public ::testing::Test {
 protected:
  TempFolder tmp;
  std::filesystem::path file = tmp.path() / "app" / "known_hosts";
};

TEST_F(KnownHosts, FirstContactRecordsAndLaterContactsCompare) {
  const std::string key = ed25519_key('a');
  ASSERT_TRUE(check_host_key(file, "127.0.0.1", 2222, key));
  const std::string recorded = read_text(file);
  // The key is 4 + 11 + 4 + 32 = 51 bytes, which base64 turns into 68 characters without padding.
  EXPECT_EQ(recorded,
            "[127.0.0.1]:2222 ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIGFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFh\n");

  EXPECT_TRUE(check_host_key(file, "127.0.0.1", 2222, key));
  auto changed = check_host_key(file, "127.0.0.1", 2222, ed25519_key('b'));
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error(), "Host key verification failed: [127.0.0.1]:2222 presented the key " +
                                 host_key_fingerprint(ed25519_key('b')) + ", which is not the one recorded in " +
                                 file.string() + "; remove that host's line to accept a changed key");
  // A key of another type is no way around the recorded one.
  EXPECT_FALSE(check_host_key(file, "127.0.0.1", 2222, ssh_string("ssh-rsa") + ssh_string("x")));
  EXPECT_EQ(read_text(file), recorded);
}

TEST_F(KnownHosts, EntriesAreKeptPerHostAndPortNextToLinesOfOthers) {
  std::filesystem::create_directories(file.parent_path());
  // The last line has no newline on purpose: a new entry must start on its own line instead of
  // being glued to this one.
  const std::string others =
      "# kept\n|1|hashed= ssh-ed25519 AAAA\n@revoked * ssh-rsa AAAA\nother.example,10.0.0.1 ssh-ed25519 AAAA";
  write_text(file, others);

  ASSERT_TRUE(check_host_key(file, "Server.Example", 22, ed25519_key('a')));
  ASSERT_TRUE(check_host_key(file, "server.example", 2200, ed25519_key('b')));
  EXPECT_TRUE(check_host_key(file, "SERVER.example", 22, ed25519_key('a')));  // names are not case-sensitive
  EXPECT_FALSE(check_host_key(file, "server.example", 22, ed25519_key('b')));
  // The name is the second in a comma-separated list. Matching only the whole field would make
  // this a first contact and accept the key.
  EXPECT_FALSE(check_host_key(file, "10.0.0.1", 22, ed25519_key('a')));  // an entry with several names

  const std::string content = read_text(file);
  EXPECT_TRUE(content.starts_with(others + "\nserver.example ssh-ed25519 "));
  EXPECT_THAT(content, HasSubstr("\n[server.example]:2200 ssh-ed25519 "));
}

TEST_F(KnownHosts, NamesAndKeysThatWouldBreakTheFileAreRefused) {
  // A line led by @ or | is a marker or a hashed name, which a later check passes
  // over, and a line with no name reads its key type as the host: such a host would
  // be a first contact every time, whatever its key.
  for (std::string host : {"a b", "a,b", "a\nb\n[127.0.0.1]:22", "a\tb", "#a", "@a", "|a", ""}) {
    SCOPED_TRACE(host);
    EXPECT_FALSE(check_host_key(file, host, 22, ed25519_key('a')));
  }
  // The second key claims 5 bytes but carries 2. Its literal is split because \x05ab would read a
  // and b as hex digits, and the length 6 keeps the leading NULs. The third has a space in its
  // type, which would split the line's fields.
  for (std::string key : {std::string(),
                          std::string("\0\0\0\x05"
                                      "ab",
                                      6),
                          ssh_string("ssh ed25519") + "x"}) {
    EXPECT_FALSE(check_host_key(file, "host", 22, key));
  }
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(KnownHosts, RacingFirstContactsAreAllRecorded) {
  std::vector<std::thread> threads;
  // Sixteen ports in a row give sixteen different fills: 3000 % 16 is 8, so port 3000 gets 'i',
  // and 3008 starts again at 'a'.
  for (std::uint16_t port = 3000; port < 3016; ++port)
    threads.emplace_back([&, port] { EXPECT_TRUE(check_host_key(file, "h", port, ed25519_key('a' + port % 16))); });
  for (auto& t : threads) t.join();
  for (std::uint16_t port = 3000; port < 3016; ++port)
    EXPECT_TRUE(check_host_key(file, "h", port, ed25519_key('a' + port % 16)));
  const std::string content = read_text(file);
  EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 16);
}

TEST_F(KnownHosts, OpenSshToolsReadTheFile) {
  if (access("/usr/bin/ssh-keygen", X_OK) != 0) GTEST_SKIP() << "ssh-keygen is missing";
  ASSERT_TRUE(check_host_key(file, "127.0.0.1", 2222, ed25519_key('a')));
  // The single quotes keep the shell from treating the brackets as a file pattern.
  const std::string find = "/usr/bin/ssh-keygen -F '[127.0.0.1]:2222' -f '" + file.string() + "' >/dev/null";
  EXPECT_EQ(std::system(find.c_str()), 0);
}

}  // namespace
}  // namespace ve::sftp
