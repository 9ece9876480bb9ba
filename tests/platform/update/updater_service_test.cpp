// The updater against a loopback HTTPS update source (test CA), with the manifest
// and packages signed at test time by minisign.
#include "src/platform/update/updater_service.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "src/platform/files/file_calls.hpp"
#include "src/platform/update/update_manifest.hpp"
#include "tests/platform/page_services/page_call_support.hpp"
#include "tests/support/fake_desktop.hpp"
#include "tests/support/https_peer.hpp"
#include "tests/support/minisign_keys.hpp"
#include "tests/support/peer_process.hpp"

namespace ve {
namespace {

using nlohmann::json;
using testing::Answer;

// Text for failure messages: whether the call was resolved or rejected, and with what value.
std::string show(const Answer& a) { return (a.resolved ? "resolved " : "rejected ") + a.value.dump(); }

// The update source, its certificates and the key pairs are shared by the suite, while each test
// gets its own download folder, app and service. A test publishes a package and a manifest under
// root(), then runs check, download and install as the page would; the rid from check ties the
// three together.
class Updater : public ::testing::Test {
 protected:
  // The order matters: certificates and keys are written into the folder, and the server is
  // started with the certificate files and the root, so these must exist before it.
  static void SetUpTestSuite() {
    folder = new testing::TempFolder;
    certificates = new testing::TestCertificates(folder->path(), "updates.localhost");
    keys = new testing::MinisignKeys(folder->path(), "release");
    stranger = new testing::MinisignKeys(folder->path(), "stranger");
    std::filesystem::create_directories(root() / "updates");
    // Three steps up from this source file, through update and platform, is the tests folder,
    // which holds peers.
    auto script =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "peers" / "update_server.py";
    source = new testing::PeerProcess({"/usr/bin/python3", script.string(), certificates->server_cert.string(),
                                       certificates->server_key.string(), root().string()});
    // OpenSSL takes its default CA file from this variable, which is what makes the test CA's
    // certificate acceptable to the client.
    setenv("SSL_CERT_FILE", certificates->ca.c_str(), 1);
  }
  // The server goes before the folder that holds the files it was started with.
  static void TearDownTestSuite() {
    unsetenv("SSL_CERT_FILE");
    delete source;
    delete stranger;
    delete keys;
    delete certificates;
    delete folder;
  }
  static std::filesystem::path root() { return folder->path() / "root"; }
  // The host is the name the certificate was issued for; the port is known only once the server
  // runs.
  static std::string address(const std::string& path) {
    return "https://updates.localhost:" + std::to_string(source->port()) + path;
  }

  void SetUp() override {
    downloads = std::make_unique<testing::TempFolder>();
    service = make_service(keys->public_key_base64(), address("/updates/update.json"));
  }

  // Builds a service at version 1.0.7 whose installer only records what it is given. The recorder
  // holds a pointer to the fixture, so the service must not outlive it.
  std::unique_ptr<platform::PageService> make_service(const std::string& pubkey, const std::string& endpoint) {
    platform::UpdaterConfig config{
        .endpoint = endpoint,
        .pubkey = pubkey,
        .current_version = "1.0.7",
        .platform = std::string(platform::update_platform_key()),
        .download_dir = downloads->path() / "updates",
    };
    return platform::make_updater_service(config, [this](const std::filesystem::path& package) {
      // The package is read during the call, so the tests compare what the installer would have
      // seen and not what is on disk later.
      installed.push_back({package, testing::read_text(package)});
      return std::expected<void, std::string>{};
    });
  }

  // Puts a package under the source's root and returns its signature file, Base64.
  std::string publish_package(const std::string& name, const std::string& content, bool legacy = false,
                              const testing::MinisignKeys* signer = nullptr,
                              const std::string& trusted_comment = "version:1.0.8") {
    testing::write_text(root() / name, content);
    // Signed after the write, since the signature is made over the file as it lies under the root.
    // Without a signer the release key is used.
    auto signature = (signer ? signer : keys)->sign(root() / name, legacy, trusted_comment);
    return testing::MinisignKeys::base64_of_file(signature);
  }
  void publish_manifest(const std::string& text) { testing::write_text(root() / "updates" / "update.json", text); }
  // Publishes a manifest with two platforms. The entry for the other one points to a reserved name
  // that never resolves, so choosing it by mistake cannot lead to a successful download.
  void offer(const std::string& version, const std::string& url_path, const std::string& signature) {
    publish_manifest(json{{"version", version},
                          {"notes", "fixes"},
                          {"pub_date", "2026-12-15T12:00:00Z"},
                          {"platforms",
                           {{"linux-armv7-deb", {{"url", "https://elsewhere.invalid/x.deb"}, {"signature", "x"}}},
                            {platform::update_platform_key(), {{"url", address(url_path)}, {"signature", signature}}}}}}
                         .dump());
  }

  Answer call(const std::string& command, const json& args = json::object()) {
    return testing::call_service(*service, *fake.app, command, args);
  }
  // A check that must find an update; its rid.
  std::uint32_t found_update() {
    Answer a = call("check");
    EXPECT_TRUE(a.resolved && a.value.is_object()) << show(a);
    return a.value.value("rid", 0u);
  }
  // The channel name is the event name the progress arrives under; channel_events() filters on the
  // same one.
  Answer download(std::uint32_t rid) { return call("download", {{"rid", rid}, {"channel", "updater:download:1"}}); }

  // The events of the download channel in the order they were sent, parsed from the JSON text the
  // fake desktop recorded.
  std::vector<json> channel_events() {
    std::vector<json> out;
    for (const auto& [event, payload] : fake.desktop.events)
      if (event == "updater:download:1") out.push_back(json::parse(payload));
    return out;
  }
  // The program is ended from the UI thread just after the install call is answered.
  std::optional<int> exit_status_soon() {
    // Waits at most two seconds, 100 rounds of 20 ms, and then returns an empty optional if the
    // program was not ended.
    for (int i = 0; i < 100 && !fake.desktop.exit_status; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return fake.desktop.exit_status;
  }
  // A folder that was never created counts as empty, since a download may fail before anything is
  // stored.
  bool download_folder_is_empty() {
    auto dir = downloads->path() / "updates";
    return !std::filesystem::exists(dir) || std::filesystem::is_empty(dir);
  }

  static testing::TempFolder* folder;
  static testing::TestCertificates* certificates;
  static testing::MinisignKeys* keys;
  static testing::MinisignKeys* stranger;
  static testing::PeerProcess* source;

  testing::FakeApp fake;
  std::unique_ptr<testing::TempFolder> downloads;
  std::unique_ptr<platform::PageService> service;
  // One entry for each call of the installer: the path it was given and the content found there.
  std::vector<std::pair<std::filesystem::path, std::string>> installed;
};

testing::TempFolder* Updater::folder = nullptr;
testing::TestCertificates* Updater::certificates = nullptr;
testing::MinisignKeys* Updater::keys = nullptr;
testing::MinisignKeys* Updater::stranger = nullptr;
testing::PeerProcess* Updater::source = nullptr;

TEST_F(Updater, OffersOnlyANewerVersionForThisPlatform) {
  // One signed package serves for all versions below, even though its signature names 1.0.8: check
  // reads only the manifest and does not fetch or verify the package.
  auto signature = publish_package("p.deb", "package");
  struct Case {
    std::string version;
    bool offered;
  };
  // Versions compare number by number: 1.0.10 is newer than 1.0.7 because 10 is more than 7,
  // though as text it would sort before it. The running version itself is not offered.
  for (const auto& c : {Case{"1.0.7", false}, Case{"1.0.6", false}, Case{"0.9.99", false}, Case{"1.0.8", true},
                        Case{"1.1.0", true}, Case{"2.0.0", true}, Case{"1.0.10", true}}) {
    SCOPED_TRACE(c.version);
    offer(c.version, "/p.deb", signature);
    Answer a = call("check");
    ASSERT_TRUE(a.resolved) << show(a);
    // No update is a resolved null, not a failure.
    if (!c.offered) {
      EXPECT_TRUE(a.value.is_null()) << show(a);
      continue;
    }
    EXPECT_EQ(a.value["currentVersion"], "1.0.7");
    EXPECT_EQ(a.value["version"], c.version);
    EXPECT_EQ(a.value["body"], "fixes");
    EXPECT_EQ(a.value["date"], "2026-12-15T12:00:00Z");
  }
  // A newer version without an entry for this platform also counts as no update, not as an invalid
  // manifest.
  publish_manifest(
      R"({"version": "9.0.0", "platforms": {"windows-x86_64": {"url": "https://x.invalid/a", "signature": "eA=="}}})");
  EXPECT_TRUE(call("check").value.is_null()) << "no package for this platform";
}

TEST_F(Updater, AnInvalidManifestOrAnUnreachableSourceFailsTheCheckWithAMessage) {
  struct Case {
    std::string manifest, message;
  };
  const std::string platform(platform::update_platform_key());
  // Each manifest breaks one rule, and the message must name it: not JSON at all, a repeated
  // field, a version with two parts instead of three, missing fields, a plain http address, a
  // signature that is not Base64, text after the end of the object, and a manifest made too large
  // by 70,000 bytes of notes.
  const Case cases[] = {
      {"<html>", "The update information from the server is invalid: "},
      {R"({"version": "1.0.8", "version": "1.0.9", "platforms": {}})", "duplicate field `version`"},
      {R"({"version": "1.0", "platforms": {}})", "is not a version number"},
      {R"({"version": "1.0.8"})", "missing field `platforms`"},
      {R"({"version": "1.0.8", "platforms": {")" + platform +
           R"(": {"url": "http://x.invalid/a.deb", "signature": "eA=="}}})",
       "not an https address"},
      {R"({"version": "1.0.8", "platforms": {")" + platform + R"(": {"url": "https://x.invalid/a.deb"}}})",
       "missing field `signature`"},
      {R"({"version": "1.0.8", "platforms": {")" + platform +
           R"(": {"url": "https://x.invalid/a.deb", "signature": "eA==!"}}})",
       "the signature is not valid Base64"},
      {R"({"version": "1.0.8", "platforms": {}} trailing)", "The update information from the server is invalid: "},
      {R"({"version": "1.0.8", "notes": ")" + std::string(70'000, 'n') + R"(", "platforms": {}})", "too large"},
  };
  for (const auto& c : cases) {
    // Only the start is shown, as the oversized manifest would flood the output.
    SCOPED_TRACE(c.manifest.substr(0, 120));
    publish_manifest(c.manifest);
    Answer a = call("check");
    ASSERT_FALSE(a.resolved) << show(a);
    // Searched for anywhere in the text, since the message may put more words around the part
    // given in the table.
    EXPECT_NE(a.value.get<std::string>().find(c.message), std::string::npos) << show(a);
  }

  // The host answers but has nothing at this path, so the status is reported instead of a parse
  // error for the body.
  auto missing = make_service(keys->public_key_base64(), address("/nothing/update.json"));
  Answer not_found = testing::call_service(*missing, *fake.app, "check");
  EXPECT_EQ(not_found.value, "The update server answered with status 404.") << show(not_found);

  // Nothing is expected to listen on port 1, so the connection itself fails.
  auto unreachable = make_service(keys->public_key_base64(), "https://updates.localhost:1/updates/update.json");
  Answer down = testing::call_service(*unreachable, *fake.app, "check");
  ASSERT_FALSE(down.resolved);
  // Only the beginning is fixed; what follows depends on how the connection failed.
  EXPECT_TRUE(down.value.get<std::string>().starts_with("Could not reach the update server: ")) << show(down);
}

TEST_F(Updater, DownloadsReportsInOrderAndInstallsTheVerifiedPackage) {
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy signature" : "prehashed signature");
    // Both rounds share one fixture, so what the first recorded must go; otherwise events.front()
    // and the exit status would be those of the earlier download.
    fake.desktop.events.clear();
    fake.desktop.exit_status.reset();
    installed.clear();
    // The two rounds use different fill letters, so a package left over from the first cannot pass
    // for the second.
    const std::string content(300'000, legacy ? 'L' : 'H');
    offer("1.0.8", "/good.deb", publish_package("good.deb", content, legacy));
    auto rid = found_update();

    Answer done = download(rid);
    ASSERT_TRUE(done.resolved) << show(done);
    auto events = channel_events();
    // Started, at least one Progress and Finished.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), (json{{"event", "Started"}, {"data", {{"contentLength", content.size()}}}}));
    EXPECT_EQ(events.back(), (json{{"event", "Finished"}}));
    std::size_t total = 0;
    // Leaves out the first and last event; what lies between must be Progress only, and the chunk
    // lengths must add up to the whole package of 300,000 bytes.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
      EXPECT_EQ(events[i]["event"], "Progress");
      total += events[i]["data"]["chunkLength"].get<std::size_t>();
    }
    EXPECT_EQ(total, content.size());
    EXPECT_TRUE(installed.empty()) << "a download alone installs nothing";

    Answer install = call("install", {{"rid", rid}});
    ASSERT_TRUE(install.resolved) << show(install);
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0].second, content);
    // The stored file has to keep the .deb extension up to the installer.
    EXPECT_EQ(installed[0].first.extension(), ".deb");
    // A successful install ends the program with status 0, shortly after the call is answered.
    EXPECT_EQ(exit_status_soon(), 0);
  }
}

TEST_F(Updater, APackageOfUnknownSizeStartsWithoutALength) {
  const std::string content(100'000, 'u');
  // The package is stored as u.deb at the top of the root, while the address adds /nolength/ for
  // an answer that does not state its size.
  offer("1.0.8", "/nolength/u.deb", publish_package("u.deb", content));
  Answer done = download(found_update());
  ASSERT_TRUE(done.resolved) << show(done);
  auto events = channel_events();
  // The length is left out altogether, not sent as zero or null; progress must still add up to the
  // full 100,000 bytes.
  EXPECT_EQ(events.front(), (json{{"event", "Started"}, {"data", json::object()}}));
  std::size_t total = 0;
  for (const auto& e : events)
    if (e["event"] == "Progress") total += e["data"]["chunkLength"].get<std::size_t>();
  EXPECT_EQ(total, content.size());
}

TEST_F(Updater, RefusesAndDeletesAPackageThatDoesNotVerify) {
  // The signature is a function so that each case publishes its package only when its turn comes.
  struct Case {
    std::string name, url_path, message;
    std::function<std::string()> signature;
  };
  const Case cases[] = {
      {"changed after signing", "/changed.deb", "the signature does not match the package",
       [&] {
         // The signature is taken first and the file overwritten after, so the server hands out
         // content the signature does not cover.
         auto s = publish_package("changed.deb", "as signed");
         testing::write_text(root() / "changed.deb", "as served");
         return s;
       }},
      {"signed by another key", "/foreign.deb", "the package is signed with another key",
       [&] { return publish_package("foreign.deb", "foreign", false, stranger); }},
      {"no signature", "/unsigned.deb", "the signature is not a minisign signature file",
       [&] {
         testing::write_text(root() / "unsigned.deb", "unsigned");
         return std::string("");
       }},
      {"cut short", "/truncated/whole.deb",
       "Could not download the update: ", [&] { return publish_package("whole.deb", std::string(200'000, 'w')); }},
  };
  // The check succeeds in each case, as it does not fetch the package; the refusal comes with the
  // download. The shortened package fails as a transfer error, before its signature matters.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Evaluating the argument publishes the package, so it is in place before the manifest names
    // it.
    offer("1.0.8", c.url_path, c.signature());
    auto rid = found_update();
    Answer done = download(rid);
    ASSERT_FALSE(done.resolved) << show(done);
    EXPECT_NE(done.value.get<std::string>().find(c.message), std::string::npos) << show(done);
    EXPECT_TRUE(download_folder_is_empty());
    Answer install = call("install", {{"rid", rid}});
    // The rid stays known after the refusal, so the answer is that nothing was downloaded and not
    // that the id is unknown.
    EXPECT_EQ(install.value, "The update has not been downloaded yet.") << show(install);
    EXPECT_TRUE(installed.empty());
    EXPECT_FALSE(fake.desktop.exit_status);
  }
}

TEST_F(Updater, AFullDiskFailsTheDownloadAndLeavesNoPartOfIt) {
  offer("1.0.8", "/full.deb", publish_package("full.deb", std::string(100'000, 'f')));
  auto rid = found_update();
  // A copy of the current calls with only write exchanged, so opening, closing and deleting files
  // still work and the cleanup can be observed.
  platform::FileCalls calls = platform::file_calls();
  // Fails the way write(2) does on a full disk: -1 with errno set to ENOSPC.
  calls.write = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  // In force for as long as this object lives, here to the end of the test; it comes after the
  // check, so only the download and install meet the full disk.
  const platform::ReplacedFileCalls full_disk(calls);
  Answer done = download(rid);
  ASSERT_FALSE(done.resolved) << show(done);
  // The message names a path inside the download folder; the file's own name is left open.
  EXPECT_THAT(done.value.get<std::string>(), ::testing::StartsWith("Could not store the update: cannot write " +
                                                                   (downloads->path() / "updates").string()));
  EXPECT_TRUE(download_folder_is_empty());
  EXPECT_EQ(call("install", {{"rid", rid}}).value, "The update has not been downloaded yet.");
}

TEST_F(Updater, OnlyAPackageSignedForTheOfferedVersionIsKept) {
  struct Case {
    std::string trusted_comment, refusal;  // no refusal: the package is kept
  };
  // The version is read from a "version:" field of the trusted comment and must match the offer
  // exactly. Comparing only the beginning would let 1.0.80 pass for 1.0.8. A comment with two
  // versions is refused even if one of them is right.
  const Case cases[] = {
      {"version:1.0.8", ""},
      {"timestamp:1765800000\tversion:1.0.8\thashed", ""},
      // The genuine package of an older release, replayed under a newer version.
      {"version:1.0.6", "the package is signed for version 1.0.6, not 1.0.8"},
      {"version:1.0.80", "the package is signed for version 1.0.80, not 1.0.8"},
      {"version:", "the package's signature does not say which version it is for"},
      // minisign's own trusted comment, as a release signed without -t has it
      {"timestamp:1765800000\tfile:old.deb\thashed", "the package's signature does not say which version it is for"},
      {"release 1.0.8", "the package's signature does not say which version it is for"},
      {"version:1.0.8 version:1.0.6", "the package's signature names more than one version"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trusted_comment);
    installed.clear();
    // A null signer means the release key, so the signature itself is good in each case and only
    // the trusted comment decides.
    offer("1.0.8", "/signed.deb", publish_package("signed.deb", "release", false, nullptr, c.trusted_comment));
    auto rid = found_update();
    Answer done = download(rid);
    // Install is called after a refused download too, to show that nothing was kept for it.
    Answer install = call("install", {{"rid", rid}});
    if (c.refusal.empty()) {
      EXPECT_TRUE(done.resolved) << show(done);
      EXPECT_TRUE(install.resolved) << show(install);
      EXPECT_EQ(installed.size(), 1u);
      std::filesystem::remove_all(downloads->path() / "updates");  // so the next case starts empty
      continue;
    }
    EXPECT_EQ(done.value, "The downloaded update was refused and deleted: " + c.refusal + ".") << show(done);
    EXPECT_TRUE(download_folder_is_empty());
    EXPECT_EQ(install.value, "The update has not been downloaded yet.") << show(install);
    EXPECT_TRUE(installed.empty());
  }
}

TEST_F(Updater, APackageChangedOnDiskAfterItsDownloadIsNeverInstalled) {
  offer("1.0.8", "/later.deb", publish_package("later.deb", "genuine"));
  auto rid = found_update();
  ASSERT_TRUE(download(rid).resolved);
  // Overwrites whatever lies in the download folder, so the test need not know the name the
  // package is stored under.
  for (const auto& entry : std::filesystem::directory_iterator(downloads->path() / "updates"))
    testing::write_text(entry.path(), "swapped");
  // The download had already been verified, so this refusal shows that install verifies the file
  // again before handing it on.
  Answer install = call("install", {{"rid", rid}});
  ASSERT_FALSE(install.resolved);
  EXPECT_NE(install.value.get<std::string>().find("refused and deleted"), std::string::npos) << show(install);
  EXPECT_TRUE(installed.empty());
  EXPECT_TRUE(download_folder_is_empty());
  // A refused install must leave the program running.
  EXPECT_FALSE(fake.desktop.exit_status);
}

TEST_F(Updater, ABuildWithoutAKeyOffersNothingAndAnUnknownHandleIsRefused) {
  publish_manifest(R"({"version": "9.9.9", "platforms": {}})");
  auto keyless = make_service("", address("/updates/update.json"));
  // Without a key no package could be verified, so the check answers with no update instead of an
  // error.
  EXPECT_TRUE(testing::call_service(*keyless, *fake.app, "check").value.is_null());
  // No check in this test has handed out the id 77.
  EXPECT_EQ(call("install", {{"rid", 77}}).value, "no update with id 77");
  EXPECT_FALSE(call("download", {{"rid", 77}}).resolved);
}

}  // namespace
}  // namespace ve
