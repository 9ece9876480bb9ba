// The four SFTP commands as the page calls them, against OpenSSH's sshd on loopback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <set>

#include "config/app_config.hpp"
#include "src/lib/page_calls.hpp"
#include "src/platform/log/log_writer.hpp"
#include "src/sftp/sftp_instances.hpp"
#include "tests/lib/commands/reply_log.hpp"
#include "tests/sftp/sshd_peer.hpp"
#include "tests/support/fake_desktop.hpp"

namespace ve {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// Spelled out as a literal instead of taken from the code under test, so that a renamed, reordered
// or dropped column shows up as a difference. The newline belongs to it.
const std::string kHeader =
    "Batch Identifier,Carrier,Service,Tracking Number,Shipping Charges,Shipment Date,Shipped to Street,"
    "Shipped to City,Shipped to State,Shipped to Zip\n";

// The street contains a comma, so every row also needs quoting in the written file; the charges
// are a JSON number, not a string.
json csv_row(std::string batch, std::string tracking, std::string service = "Same Day") {
  return {{"BatchIdentifier", batch},     {"Carrier", "Courier"},         {"Service", service},
          {"TrackingNumber", tracking},   {"ShippingCharges", 12.5},      {"ShipmentDate", "2025-01-15 10:00"},
          {"ShippedStreet", "1 A St, B"}, {"ShippedCity", "Springfield"}, {"ShippedState", "IL"},
          {"ShippedZip", "62701"}};
}

// Inserts the service as given, without quoting it. A test whose service needs quotes has to pass
// the form already quoted for CSV.
std::string csv_line(const std::string& batch, const std::string& tracking, const std::string& service = "Same Day") {
  return batch + ",Courier," + service + "," + tracking + ",12.5,2025-01-15 10:00,\"1 A St, B\",Springfield,IL,62701\n";
}

// "[date][time][target][LEVEL] message" lines as "target LEVEL message".
std::vector<std::string> log_lines(const std::string& text) {
  // The first two brackets, date and time, are matched but not captured, since they change from
  // run to run. Lines that do not fit the pattern, such as those of targets with another prefix,
  // are dropped silently.
  static const std::regex line(R"(\[[^\]]*\]\[[^\]]*\]\[vazazovid_urirudav_uri::([^\]]*)\]\[([A-Z]+)\] (.*))");
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (std::smatch m; std::regex_match(l, m, line)) lines.push_back(m[1].str() + " " + m[2].str() + " " + m[3].str());
  return lines;
}

// Runs the page's commands against one sshd and one test account shared by the whole suite, while
// each test gets its own temporary folder, connection registry and app. Tests that change or
// restrict a server start their own peer instead, so the shared one stays usable for the others.
class SftpCommands : public ::testing::Test {
 protected:
  // Whatever prevents the server from running is kept as text instead of failing here; SetUp then
  // skips each test with that reason.
  static void SetUpTestSuite() {
    if (auto why = testing::sshd_unavailable()) {
      unavailable_ = *why;
      return;
    }
    auto user = testing::TestUser::create();
    if (!user) {
      unavailable_ = user.error();
      return;
    }
    // Stored before the peer starts, because the peer is started for this account and both have to
    // last until the suite ends.
    user_ = std::move(*user);
    auto peer = testing::SshdPeer::start(*user_);
    if (!peer) {
      unavailable_ = peer.error();
      return;
    }
    peer_ = std::move(*peer);
  }
  static void TearDownTestSuite() {
    // The reverse of the order of creation: the server goes first, while the account it was
    // started for still exists.
    peer_.reset();
    user_.reset();
  }

  void SetUp() override {
    // The skip leaves SetUp at once, so the lines below can rely on user_ being set.
    if (!unavailable_.empty()) GTEST_SKIP() << unavailable_;
    if (const char* v = getenv("XDG_DATA_HOME")) saved_data_home_ = v;
    // Points the data folder into the temporary one, so recorded host keys start empty in each
    // test and the real known_hosts file is left alone. It has to happen before the first command
    // runs.
    setenv("XDG_DATA_HOME", (tmp_.path() / "data").c_str(), 1);
    // Emptied for each test because the account's home is shared; files left by an earlier test
    // would otherwise be counted by status_files().
    fs::remove_all(folder());
    fs::create_directory(folder());
    // The folder is created by the test process, so it is handed to the account that the server's
    // session writes as.
    ASSERT_EQ(chown(folder().c_str(), user_->uid, user_->gid), 0);
  }
  void TearDown() override {
    // The log lies in tmp_, which goes away after this, so the writer is closed first.
    log::close_log_writer();
    if (saved_data_home_)
      setenv("XDG_DATA_HOME", saved_data_home_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }

  static fs::path folder() { return user_->home / "upload"; }
  // Reads the environment on each call, so it is only meaningful after SetUp has set the variable.
  static fs::path known_hosts() { return fs::path(getenv("XDG_DATA_HOME")) / config::identifier / "known_hosts"; }

  // Port 0 stands for the shared server, and a missing password for the account's real one, so a
  // test names only what it wants to differ.
  json server(std::uint16_t port = 0, std::optional<std::string> password = {}) const {
    return {{"serverHost", "127.0.0.1"},
            {"port", port ? port : peer_->port()},
            {"username", user_->name},
            {"password", password.value_or(user_->password)}};
  }
  json settings(const std::string& folder_path, bool verbose = false, json on = nullptr) const {
    // A null `on` selects the shared server; it is tested here because a default argument cannot
    // call a member function of the same object.
    return {{"server", on.is_null() ? server() : on}, {"verboseLogging", verbose}, {"folderPath", folder_path}};
  }

  // The call's answer as "resolve <json>" or "reject <json>".
  std::string call(const std::string& name, const json& args) {
    testing::ReplyLog replies;
    lib::route_page_call(*app_.app, name, args.dump(), replies.reply());
    // The answer may come from another thread, so it is awaited before outcome() reads it. A
    // missing answer is recorded as a failure and the test goes on.
    EXPECT_TRUE(replies.wait_for(1)) << name << " did not answer";
    return replies.outcome();
  }
  // The id of a new connection.
  std::string connect(const json& config) {
    const std::string answer = call("sftp_connect", {{"config", config}});
    EXPECT_THAT(answer, StartsWith(R"(resolve {"status":"success","data":")"));
    // "resolve " is 8 characters long, so the rest is the JSON envelope, whose data field holds
    // the id.
    return json::parse(answer.substr(8)).value("data", "");
  }
  std::string upload(const std::string& id, const json& rows, const std::string& folder_path, bool verbose = false) {
    return call("send_csv_to_sftp",
                {{"connectionId", id}, {"settings", settings(folder_path, verbose)}, {"data", rows}});
  }
  // The remote path of a successful upload.
  static std::string uploaded_path(const std::string& answer) {
    EXPECT_THAT(answer, StartsWith(R"(resolve {"status":"success","data":")"));
    return json::parse(answer.substr(8)).value("data", "");
  }
  std::vector<std::string> start_log() {
    EXPECT_TRUE(log::open_log_writer({tmp_.path() / "logs", "test", false}));
    return {};
  }
  std::vector<std::string> logged() {
    // Closed before the file is read, which also means that a test can collect its log only once
    // for each start_log().
    log::close_log_writer();
    return log_lines(testing::read_text(tmp_.path() / "logs" / "test.log"));
  }
  std::size_t registered() {
    // A shared lock is enough for reading, and it is needed because commands may change the map
    // from other threads.
    std::shared_lock lock(instances_->lock);
    return instances_->sessions.size();
  }
  static std::vector<fs::path> status_files() {
    std::vector<fs::path> files;
    // Lists whatever is in the folder, not only names that look like uploads, so an unexpected
    // leftover counts as well.
    for (const auto& entry : fs::directory_iterator(folder())) files.push_back(entry.path());
    return files;
  }

  static inline std::string unavailable_;
  static inline std::unique_ptr<testing::TestUser> user_;
  static inline std::unique_ptr<testing::SshdPeer> peer_;

  testing::TempFolder tmp_;
  std::optional<std::string> saved_data_home_;
  // Declared before app_, whose initialiser hands over this pointer; members are built in the
  // order of declaration. Sharing it lets registered() look at the registry the commands use.
  std::shared_ptr<sftp::SFTPInstances> instances_ = std::make_shared<sftp::SFTPInstances>();
  testing::FakeApp app_{{testing::FakeApp::managed(instances_)}, 6};
};

TEST_F(SftpCommands, ConnectKeepsSeparateLoggedInConnectionsAndRecordsTheHostKey) {
  const std::string first = connect(server());
  const std::string second = connect(server());
  // The shape of a random (version 4) UUID: the third group starts with 4 and the fourth with 8,
  // 9, a or b.
  const std::string uuid = "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}";
  EXPECT_THAT(first, MatchesRegex(uuid));
  EXPECT_THAT(second, MatchesRegex(uuid));
  EXPECT_NE(first, second);
  EXPECT_EQ(registered(), 2u);
  // The pattern has to match the whole file, so this also proves that the second connection added
  // no second line.
  EXPECT_THAT(testing::read_text(known_hosts()), MatchesRegex("\\[127\\.0\\.0\\.1\\]:" + std::to_string(peer_->port()) +
                                                              " ssh-ed25519 [A-Za-z0-9+/=]+\n"));
  // Uploading through both ids shows that the second login did not replace or close the first.
  for (const auto& id : {first, second})
    EXPECT_THAT(uploaded_path(upload(id, json::array(), folder().string())), StartsWith(folder().string() + "/"));
}

TEST_F(SftpCommands, UploadWritesTheExactFileWithMode0644) {
  const std::string id = connect(server());
  // The service holds quotes and the folder ends in a slash. The path expected below has a single
  // slash before the file name, just as for a folder given without one.
  const std::string answer =
      upload(id, {csv_row("B-1", "T-1", R"(2 "Hour")"), csv_row("B-2", "T-2")}, folder().string() + "/");
  const std::string path = uploaded_path(answer);
  EXPECT_THAT(path, MatchesRegex(folder().string() + "/ShippingStatus_[1-9][0-9]{12}\\.csv"));
  // The server runs on this machine, so the remote path can be opened directly. The service 2
  // "Hour" must come out as "2 ""Hour""": wrapped in quotes, with the inner ones doubled.
  EXPECT_EQ(testing::read_text(path), kHeader + csv_line("B-1", "T-1", R"("2 ""Hour""")") + csv_line("B-2", "T-2"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type and keeps the permission and special bits, so a stray setuid bit
  // would fail too.
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(st.st_uid, user_->uid);

  // No rows is a valid upload and yields a file with just the header.
  const std::string empty = uploaded_path(upload(id, json::array(), folder().string()));
  EXPECT_EQ(testing::read_text(empty), kHeader);
  EXPECT_EQ(kHeader.size(), 146u);
  EXPECT_EQ(registered(), 1u);  // the connection stays for the next upload
}

TEST_F(SftpCommands, UploadsOverOneConnectionAtOnceEachWriteTheirOwnFile) {
  const std::string id = connect(server());
  // One log gathers the six answers. They may arrive in any order, so the checks below use sets
  // and do not pair an answer with its request.
  testing::ReplyLog replies;
  for (int i = 0; i < 6; ++i) {
    json args = {{"connectionId", id},
                 {"settings", settings(folder().string())},
                 {"data", {csv_row("B-" + std::to_string(i), "T-" + std::to_string(i))}}};
    lib::route_page_call(*app_.app, "send_csv_to_sftp", args.dump(), replies.reply());
  }
  ASSERT_TRUE(replies.wait_for(6));
  std::set<std::string> contents;
  std::set<std::string> paths;
  for (const auto& answer : replies.answers()) {
    ASSERT_EQ(answer.kind, testing::CallAnswer::Kind::Resolved) << answer.json;
    const std::string path = json::parse(answer.json).value("data", "");
    paths.insert(path);
    contents.insert(testing::read_text(path));
  }
  // Six different paths show that no upload reused another's name, although they were started
  // together; the loop below then finds each row alone in a file of its own.
  EXPECT_EQ(paths.size(), 6u);
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(contents.contains(kHeader + csv_line("B-" + std::to_string(i), "T-" + std::to_string(i))));
}

TEST_F(SftpCommands, VerboseUploadLogsEveryRowThenTheOutcome) {
  const std::string id = connect(server());
  // Started after connecting, so the login adds nothing to the lines compared below.
  start_log();
  const std::string path = uploaded_path(upload(id, {csv_row("B-1", "T-1"), csv_row("B-2", "T-2")}, folder(), true));
  // The rows are logged before the connection is looked up, so an unknown id still leaves its row
  // line ahead of the error. The next upload is not verbose and must add no line at all.
  upload("no-such-id", json::array({csv_row("B-3", "T-3")}), folder(), true);
  upload(id, json::array({csv_row("B-4", "T-4")}), folder(), false);
  const std::string name = fs::path(path).filename().string();
  EXPECT_THAT(logged(),
              ElementsAre("sftp::commands INFO send_csv_to_sftp: writing row 1/2 - batch=B-1 tracking=T-1",
                          "sftp::commands INFO send_csv_to_sftp: writing row 2/2 - batch=B-2 tracking=T-2",
                          "sftp::commands INFO Uploaded " + name + " to the server at " + path,
                          "sftp::commands INFO send_csv_to_sftp: writing row 1/1 - batch=B-3 tracking=T-3",
                          "sftp::commands ERROR send_csv_to_sftp: no instance found for connection_id = no-such-id"));
}

TEST_F(SftpCommands, ConnectionTestAnswersTheLoginDirectoryAndKeepsNothing) {
  EXPECT_EQ(call("test_sftp_connection", {{"settings", settings("/unused")}}),
            R"(resolve {"status":"success","data":")" + user_->home.string() + R"("})");
  start_log();
  // Repeats the quiet call with logging on. The folder path plays no part in this command, so a
  // folder that does not exist does no harm.
  call("test_sftp_connection", {{"settings", settings("/unused", true)}});
  EXPECT_THAT(logged(), ElementsAre("sftp::connection INFO Connected to 127.0.0.1",
                                    "sftp::connection INFO The current directory is " + user_->home.string(),
                                    "sftp::connection INFO Closed connection to 127.0.0.1"));
  EXPECT_EQ(registered(), 0u);
}

TEST_F(SftpCommands, PathTestAnswersWhetherTheFolderExistsAndKeepsNothing) {
  // A plain file and a link to an existing folder both count as existing; a link whose target is
  // gone does not, so links are followed.
  testing::write_text(folder() / "file.txt", "x");
  fs::create_symlink(folder(), folder() / "link");
  fs::create_symlink(folder() / "gone", folder() / "dangling");
  // The last path hides "/missing" behind a NUL, 9 characters in all. Cut off at the NUL it would
  // name the existing folder and wrongly answer true. The "." is resolved by the server, not by
  // the test's own working directory.
  const std::vector<std::pair<std::string, bool>> cases = {
      {folder().string(), true},
      {folder().string() + "/", true},
      {folder().string() + "/file.txt", true},
      {folder().string() + "/link", true},
      {folder().string() + "/dangling", false},
      {folder().string() + "/missing", false},
      {".", true},
      {folder().string() + std::string("\0/missing", 9), false},
  };
  for (const auto& [path, exists] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(call("test_sftp_path", {{"settings", settings(path)}}),
              std::string(R"(resolve {"status":"success","data":)") + (exists ? "true" : "false") + "}");
    EXPECT_EQ(registered(), 0u);
  }

  start_log();
  call("test_sftp_path", {{"settings", settings("/nowhere", true)}});
  // Not verbose, so the lines expected below all belong to the call before it.
  call("test_sftp_path", {{"settings", settings(folder().string(), false)}});
  EXPECT_THAT(logged(), ElementsAre("sftp::commands INFO test_sftp_path: attempting connection to 127.0.0.1",
                                    "sftp::commands INFO Connected to 127.0.0.1",
                                    "sftp::commands INFO The current directory is " + user_->home.string(),
                                    "sftp::commands INFO Path /nowhere does NOT exist",
                                    "sftp::commands INFO Closed connection to 127.0.0.1"));
}

TEST_F(SftpCommands, LoginAndTransportFailuresAreAnsweredInTheEnvelope) {
  // The delimiter x is needed because the message itself contains a parenthesis followed by a
  // quote, which would end a plain raw string early.
  const std::string refused_password =
      R"x(resolve {"status":"error","error":{"type":"connection","message":"[Session(-18)] Authentication failed (username/password)"}})x";
  const std::string nul_password =
      R"(resolve {"status":"error","error":{"type":"connection","message":"[Session(-34)] provided data contained a nul byte and could not be used as as string"}})";
  // Failures of the TCP connection carry a nested error object as their message, while those of
  // the SSH session carry plain text.
  const std::string closed_port =
      R"x(resolve {"status":"error","error":{"type":"tcp","message":{"type":"connection","message":"Connection refused (os error 111)"}}})x";
  // A port with no listener makes the connection be refused at once instead of running into a
  // time-out.
  auto closed = testing::unused_port();
  ASSERT_TRUE(closed) << closed.error();
  struct Case {
    json server;
    std::string answer;
  };
  // The explicit length 4 keeps the NUL inside the password; without it the text would be just
  // "pw" and be refused as a wrong password instead.
  const std::vector<Case> cases = {
      {server(0, "wrong"), refused_password},
      {server(0, std::string("pw\0x", 4)), nul_password},
      {server(*closed), closed_port},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server.dump());
    // The three commands share the login, so each must give the same answer and leave no entry in
    // the registry.
    EXPECT_EQ(call("sftp_connect", {{"config", c.server}}), c.answer);
    EXPECT_EQ(call("test_sftp_path", {{"settings", settings(folder(), false, c.server)}}), c.answer);
    EXPECT_EQ(call("test_sftp_connection", {{"settings", settings(folder(), false, c.server)}}), c.answer);
    EXPECT_EQ(registered(), 0u);
  }
  EXPECT_EQ(
      upload("5e0c3c94-0000-4000-8000-000000000000", json::array(), folder()),
      R"(resolve {"status":"error","error":{"type":"connection","message":"No active SFTP connection found for id: 5e0c3c94-0000-4000-8000-000000000000"}})");
}

TEST_F(SftpCommands, AChangedHostKeyFailsBeforeThePasswordIsSent) {
  // A server of its own, because its host key is replaced below and the shared one must keep its
  // key.
  auto own = testing::SshdPeer::start(*user_);
  ASSERT_TRUE(own) << own.error();
  auto& peer = **own;
  const json config = server(peer.port());
  // Records the first host key. The connection stays registered, which is why one entry is
  // expected at the end.
  connect(config);
  ASSERT_TRUE(peer.restart_with_new_host_key());
  // Taken after the restart, so the successful password login above lies before the mark and
  // cannot be mistaken for one of the refused attempts.
  const std::size_t logged_before = peer.log().size();

  const std::string expected =
      R"(resolve {"status":"error","error":{"type":"connection","message":"Host key verification failed: [127.0.0.1]:)" +
      std::to_string(peer.port()) + " presented the key " + peer.host_key_fingerprint() +
      ", which is not the one recorded in " + known_hosts().string() +
      R"(; remove that host's line to accept a changed key"}})";
  EXPECT_EQ(call("sftp_connect", {{"config", config}}), expected);
  EXPECT_EQ(call("test_sftp_connection", {{"settings", settings(folder(), false, config)}}), expected);
  EXPECT_EQ(call("test_sftp_path", {{"settings", settings(folder(), false, config)}}), expected);
  EXPECT_EQ(registered(), 1u);  // only the connection made before the change
  // Only what the server logged during the three refused calls; a trace of password authentication
  // here would mean that the login went on in spite of the changed key.
  const std::string since = peer.log().substr(logged_before);
  EXPECT_EQ(since.find("password"), std::string::npos) << since;
}

TEST_F(SftpCommands, AServerWithoutSftpRefusesTheChannel) {
  auto own = testing::SshdPeer::start(*user_, {.sftp = false});
  ASSERT_TRUE(own) << own.error();
  const json config = server((*own)->port());

  // The path test rejects the call when the channel cannot be opened, whereas the connection test
  // below resolves with an error envelope for the same cause. The page sees two different
  // outcomes, so both are pinned.
  EXPECT_EQ(
      call("test_sftp_path", {{"settings", settings(folder(), false, config)}}),
      R"(reject {"type":"connection","message":"Failed to create SFTP session: Error { code: Session(-21), msg: \"Unable to request SFTP subsystem\" }"})");
  EXPECT_EQ(registered(), 0u);
  EXPECT_EQ(
      call("test_sftp_connection", {{"settings", settings(folder(), false, config)}}),
      R"(resolve {"status":"error","error":{"type":"connection","message":"[Session(-21)] Unable to request SFTP subsystem"}})");
  // The login itself works on this server; only opening the SFTP channel fails. So the connection
  // is registered, and it stays so after the failed upload.
  const std::string id = connect(config);
  EXPECT_EQ(
      upload(id, json::array(), folder()),
      R"(resolve {"status":"error","error":{"type":"connection","message":"Failed to open SFTP subsystem: Error { code: Session(-21), msg: \"Unable to request SFTP subsystem\" }"}})");
  EXPECT_EQ(registered(), 1u);
}

TEST_F(SftpCommands, AnUploadTheServerCannotStoreFailsAndLeavesNoFile) {
  // Each row takes at least 80 bytes, so 3000 rows make 240,000 or more, well past the limit of
  // 65,536; the write fails partway through.
  auto own = testing::SshdPeer::start(*user_, {.file_size_limit = 64 * 1024});
  ASSERT_TRUE(own) << own.error();
  const std::string id = connect(server((*own)->port()));
  json rows = json::array();
  for (int i = 0; i < 3000; ++i) rows.push_back(csv_row("B-" + std::to_string(i), "T-" + std::to_string(i)));

  // The expected text stops before the error code, so the test does not depend on which one the
  // server sends.
  EXPECT_THAT(
      upload(id, rows, folder()),
      StartsWith(
          R"(resolve {"status":"error","error":{"type":"connection","message":"Failed to write to remote file: Custom { kind: Other, error: Error { code: SFTP()"));
  // Part of the file had been written by then, so an empty folder shows that the command removed
  // it again.
  EXPECT_TRUE(status_files().empty());
  // The connection itself is still good.
  EXPECT_EQ(testing::read_text(uploaded_path(upload(id, json::array({csv_row("B", "T")}), folder()))),
            kHeader + csv_line("B", "T"));
}

// A plain TEST without the fixture, so it runs even where sshd is not available; each call is
// answered from its arguments alone.
TEST(SftpArguments, ArgumentsThatDoNotReadRejectTheCallBeforeAnyConnection) {
  testing::FakeApp app{{testing::FakeApp::managed(std::make_shared<sftp::SFTPInstances>())}};
  const json server = {{"serverHost", "127.0.0.1"}, {"port", 22}, {"username", "u"}, {"password", "p"}};
  const json settings = {{"server", server}, {"verboseLogging", false}, {"folderPath", "/"}};
  // The charges are text here instead of a number, which makes this row unreadable and the upload
  // using it fail.
  json row = {{"BatchIdentifier", "B"},     {"Carrier", "C"},     {"Service", "S"},      {"TrackingNumber", "T"},
              {"ShippingCharges", "10.00"}, {"ShipmentDate", ""}, {"ShippedStreet", ""}, {"ShippedCity", ""},
              {"ShippedState", ""},         {"ShippedZip", ""}};
  json bad_port = server;
  bad_port["port"] = "22";
  struct Case {
    std::string command;
    json args;
    std::string answer;
  };
  // Each answer names the argument and the command before the reader's reason. A key that is
  // absent altogether gets a wording of its own, and the unknown connection id "x" is never
  // complained about, since the bad rows are found first.
  const std::vector<Case> cases = {
      {"sftp_connect",
       {{"config", bad_port}},
       R"(reject "invalid args `config` for command `sftp_connect`: invalid type: string \"22\", expected u16")"},
      {"sftp_connect", json::object(),
       R"(reject "invalid args `config` for command `sftp_connect`: command sftp_connect missing required key config")"},
      {"test_sftp_path",
       {{"settings", {{"server", server}, {"verboseLogging", "yes"}, {"folderPath", "/"}}}},
       R"(reject "invalid args `settings` for command `test_sftp_path`: invalid type: string \"yes\", expected a boolean")"},
      {"test_sftp_connection",
       {{"settings", {{"server", server}}}},
       R"(reject "invalid args `settings` for command `test_sftp_connection`: missing field `verboseLogging`")"},
      {"send_csv_to_sftp",
       {{"connectionId", "x"}, {"settings", settings}, {"data", {row}}},
       R"(reject "invalid args `data` for command `send_csv_to_sftp`: invalid type: string \"10.00\", expected f64")"},
      {"send_csv_to_sftp",
       {{"connectionId", "x"}, {"settings", settings}, {"data", {{"rows", 1}}}},
       R"(reject "invalid args `data` for command `send_csv_to_sftp`: invalid type: map, expected a sequence")"},
      {"send_csv_to_sftp",
       {{"connectionId", 7}, {"settings", settings}, {"data", json::array()}},
       R"(reject "invalid args `connectionId` for command `send_csv_to_sftp`: invalid type: integer `7`, expected a string")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    // A fresh log for each case, so that wait_for(1) cannot be satisfied by the answer to the case
    // before.
    testing::ReplyLog replies;
    lib::route_page_call(*app.app, c.command, c.args.dump(), replies.reply());
    ASSERT_TRUE(replies.wait_for(1));
    EXPECT_EQ(replies.outcome(), c.answer);
  }
}

}  // namespace
}  // namespace ve
