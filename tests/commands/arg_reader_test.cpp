/*
 * Runs ArgReader over JSON argument objects and compares each outcome, flattened to one line of
 * text, with the exact wording expected. The table-driven tests hand check() a lambda that calls
 * one reader method; check() parses each row, builds a reader over it, and the lambda passes the
 * result through the shown() overloads. Accepted values start with "ok ", so a value and a
 * rejection can't be confused, and rejection() supplies the fixed start of an error so the tables
 * hold just the reason. The last test skips the tables, because the app handle and managed state
 * are not taken from the arguments.
 */
#include "src/commands/arg_reader.hpp"

#include <gtest/gtest.h>

#include <array>

#include "src/db/sql_server/db_instances.hpp"
#include "src/platform/page_services/record_decode.hpp"
#include "src/sftp/sftp_instances.hpp"

#include "tests/support/fake_desktop.hpp"

namespace ve::commands {
namespace {

// A small record standing in for the page's records (DbConfig and the like).
struct Endpoint {
  std::string host;
  std::uint32_t port = 0;
};

// Each table entry pairs a key with a lambda that decodes the value and stores it in the member.
// The name given to decode_record surfaces in the error when the value is not an object: the
// string "db.local:1433" is refused with "expected struct Endpoint".
platform::Decoded<Endpoint> decode_endpoint(const nlohmann::json& value) {
  using platform::assign;
  static constexpr std::array<platform::RecordField<Endpoint>, 2> fields{{
      {"host", [](const nlohmann::json& v, Endpoint& e) { return assign(e.host, platform::decode_text(v)); }},
      {"port", [](const nlohmann::json& v, Endpoint& e) { return assign(e.port, platform::decode_u32(v)); }},
  }};
  return platform::decode_record(value, "struct Endpoint", fields);
}

std::string shown(const nlohmann::json& value) { return "ok " + value.dump(); }
std::string shown(const Endpoint& e) { return "ok " + e.host + ":" + std::to_string(e.port); }
// Absence gets its own word so that it stays distinct from zero: `{"copies":0}` shows as "ok 0",
// while a missing or null key shows as "ok none".
std::string shown(const std::optional<std::uint32_t>& value) {
  return value ? "ok " + std::to_string(*value) : std::string("ok none");
}
std::string shown(const std::vector<Endpoint>& list) {
  std::string text = "ok [";
  // Each element's own text already starts with "ok ", three characters that substr(3) cuts off,
  // so two endpoints read "ok [a:1;b:2;]" with a single prefix.
  for (const auto& e : list) text += shown(e).substr(3) + ";";
  return text + "]";
}
// Types with an overload of their own go straight to it; the rest are wrapped in JSON first, which
// is why text appears in quotes and bytes as a list of numbers. The choice must be made with `if
// constexpr`, since Endpoint has no JSON conversion here and the unused branch would not compile
// for it.
template <class T>
std::string shown(const ArgReader::Read<T>& read) {
  // Errors are returned bare, without the "ok " prefix, so a table row can state the full
  // rejection text.
  if (!read) return read.error();
  if constexpr (std::is_same_v<T, std::optional<std::uint32_t>> || std::is_same_v<T, Endpoint> ||
                std::is_same_v<T, std::vector<Endpoint>>) {
    return shown(*read);
  } else {
    return shown(nlohmann::json(*read));
  }
}

struct Case {
  std::string args;
  std::string outcome;
};

// Runs one reader over each page object of the table.
template <class Read>
void check(std::string_view command, Read read, const std::vector<Case>& cases) {
  testing::FakeApp f;
  for (const auto& c : cases) {
    // All rows share one EXPECT_EQ, so the trace is what tells which row failed.
    SCOPED_TRACE(c.args);
    auto args = nlohmann::json::parse(c.args);
    EXPECT_EQ(read(ArgReader(command, args, f.app)), c.outcome);
  }
}

// The rejection text for `key` of `command` with the reader's reason.
auto rejection(std::string command, std::string key) {
  // Captures by copy, because the returned lambda outlives both parameters.
  return
      [=](const std::string& reason) { return "invalid args `" + key + "` for command `" + command + "`: " + reason; };
}

// An empty string counts as a value, unrelated keys are ignored and key names are case-sensitive,
// so "Target" leaves "target" missing. A null is present but of the wrong type, and gets a
// different reason from a missing key.
TEST(ArgReader, Text) {
  auto bad = rejection("get_legacy_password", "target");
  check("get_legacy_password", [](const ArgReader& r) { return shown(r.text("target")); },
        {
            {R"({"target":"LumoCourierApp/lumo_api"})", R"(ok "LumoCourierApp/lumo_api")"},
            {R"({"target":"","user":"x","other":[1]})", R"(ok "")"},
            {R"({})", bad("command get_legacy_password missing required key target")},
            {R"({"Target":"x"})", bad("command get_legacy_password missing required key target")},
            {R"({"target":null})", bad("invalid type: null, expected a string")},
            {R"({"target":5})", bad("invalid type: integer `5`, expected a string")},
            {R"({"target":true})", bad("invalid type: boolean `true`, expected a string")},
            {R"({"target":["x"]})", bad("invalid type: sequence, expected a string")},
            {R"({"target":{"x":1}})", bad("invalid type: map, expected a string")},
        });
}

// Nothing is coerced: the string "true" and the number 1 are both refused, and null does not count
// as false.
TEST(ArgReader, Boolean) {
  auto bad = rejection("process_csv_files", "addNewLine");
  check("process_csv_files", [](const ArgReader& r) { return shown(r.boolean("addNewLine")); },
        {
            {R"({"addNewLine":true})", "ok true"},
            {R"({"addNewLine":false})", "ok false"},
            {R"({"addNewLine":"true"})", bad(R"(invalid type: string "true", expected a boolean)")},
            {R"({"addNewLine":1})", bad("invalid type: integer `1`, expected a boolean")},
            {R"({"addNewLine":null})", bad("invalid type: null, expected a boolean")},
            {R"({})", bad("command process_csv_files missing required key addNewLine")},
        });
}

// The largest u32, 4294967295, is accepted and one more is refused. An integer outside the range
// is an "invalid value", while another JSON type is an "invalid type". 1.0 falls in the second
// group although it is whole, because the parser keeps it as a floating point number.
TEST(ArgReader, OptionalU32) {
  auto bad = rejection("print_pdf", "copies");
  check("print_pdf", [](const ArgReader& r) { return shown(r.optional_u32("copies")); },
        {
            {R"({})", "ok none"},
            {R"({"copies":null})", "ok none"},
            {R"({"copies":0})", "ok 0"},
            {R"({"copies":3})", "ok 3"},
            {R"({"copies":4294967295})", "ok 4294967295"},
            {R"({"copies":4294967296})", bad("invalid value: integer `4294967296`, expected u32")},
            {R"({"copies":-1})", bad("invalid value: integer `-1`, expected u32")},
            {R"({"copies":1.5})", bad("invalid type: floating point `1.5`, expected u32")},
            {R"({"copies":1.0})", bad("invalid type: floating point `1.0`, expected u32")},
            {R"({"copies":"1"})", bad(R"(invalid type: string "1", expected u32)")},
            {R"({"copies":true})", bad("invalid type: boolean `true`, expected u32")},
        });
}

// One bad element rejects the whole list, and the error names the argument key, not the position.
// The range is that of u8: 255 passes, 256 and -1 don't.
TEST(ArgReader, Bytes) {
  auto bad = rejection("print_pdf", "pdfBytes");
  check("print_pdf", [](const ArgReader& r) { return shown(r.bytes("pdfBytes")); },
        {
            {R"({"pdfBytes":[]})", "ok []"},
            {R"({"pdfBytes":[0,37,255]})", "ok [0,37,255]"},
            {R"({"pdfBytes":[37,256]})", bad("invalid value: integer `256`, expected u8")},
            {R"({"pdfBytes":[-1]})", bad("invalid value: integer `-1`, expected u8")},
            {R"({"pdfBytes":[1.5]})", bad("invalid type: floating point `1.5`, expected u8")},
            {R"({"pdfBytes":["1"]})", bad(R"(invalid type: string "1", expected u8)")},
            // What a typed array becomes when it is not converted to an array first.
            {R"({"pdfBytes":{"0":37,"1":80}})", bad("invalid type: map, expected a sequence")},
            {R"({"pdfBytes":"JVBERi0="})", bad(R"(invalid type: string "JVBERi0=", expected a sequence)")},
            {R"({})", bad("command print_pdf missing required key pdfBytes")},
        });
}

// Just the outer sequence is checked. Elements pass through as they are, including null and nested
// objects, so mixed types in one list are fine.
TEST(ArgReader, JsonList) {
  auto bad = rejection("db_select", "values");
  check("db_select", [](const ArgReader& r) { return shown(r.json_list("values")); },
        {
            {R"({"values":[]})", "ok []"},
            {R"({"values":[1,"a",null,1.5,{"k":[true]}]})", R"(ok [1,"a",null,1.5,{"k":[true]}])"},
            {R"({"values":{"0":1}})", bad("invalid type: map, expected a sequence")},
            {R"({"values":null})", bad("invalid type: null, expected a sequence")},
            {R"({})", bad("command db_select missing required key values")},
        });
}

// A failure inside the record is reported under `config`, with the inner field named in the reason
// at most. The order of the fields doesn't matter and an unknown one such as "instance" is
// skipped, but both declared fields must be there.
TEST(ArgReader, RecordFailuresNameTheOuterKey) {
  auto bad = rejection("db_connect", "config");
  check("db_connect", [](const ArgReader& r) { return shown(r.record("config", decode_endpoint)); },
        {
            {R"({"config":{"host":"db.local","port":1433}})", "ok db.local:1433"},
            {R"({"config":{"port":1433,"host":"db.local","instance":"SQLEXPRESS"}})", "ok db.local:1433"},
            {R"({"config":{"host":"db.local"}})", bad("missing field `port`")},
            {R"({"config":{"host":"db.local","port":"1433"}})", bad(R"(invalid type: string "1433", expected u32)")},
            {R"({"config":"db.local:1433"})", bad(R"(invalid type: string "db.local:1433", expected struct Endpoint)")},
            {R"({})", bad("command db_connect missing required key config")},
        });
}

// The second record lacks its port, so the first, valid one is not returned either. A lone object
// is not taken as a list of one.
TEST(ArgReader, ListOfRecords) {
  auto bad = rejection("send_csv_to_sftp", "data");
  check("send_csv_to_sftp", [](const ArgReader& r) { return shown(r.records("data", decode_endpoint)); },
        {
            {R"({"data":[]})", "ok []"},
            {R"({"data":[{"host":"a","port":1},{"host":"b","port":2}]})", "ok [a:1;b:2;]"},
            {R"({"data":[{"host":"a","port":1},{"host":"b"}]})", bad("missing field `port`")},
            {R"({"data":{"host":"a","port":1}})", bad("invalid type: map, expected a sequence")},
        });
}

// The array holds the text "target" as an element, which must not pass for a key; the result is
// the same as for an absent key.
TEST(ArgReader, ArgumentsThatAreNotAnObjectHaveNoMembers) {
  check("get_legacy_password", [](const ArgReader& r) { return shown(r.text("target")); },
        {
            {R"(["target"])",
             rejection("get_legacy_password", "target")("command get_legacy_password missing required key target")},
        });
}

TEST(ArgReader, InjectedArgumentsComeFromTheShellNotThePage) {
  auto dbs = std::make_shared<db::DbInstances>();
  // Just the database instances are registered, so the same reader can show both a successful
  // state lookup and a refused one.
  testing::FakeApp f({testing::FakeApp::managed(dbs)});
  // The page sends keys named like the injected parameters, with values of unrelated shapes. If
  // the reader looked at them, the checks below would fail.
  auto args = nlohmann::json::parse(R"({"appHandle":1,"app":"x","dbInstances":{"connections":{}},"sftpInstances":[]})");
  ArgReader reader("db_connect", args, f.app);

  EXPECT_EQ(reader.app(), f.app);
  auto db = reader.state<db::DbInstances>();
  ASSERT_TRUE(db);
  // Comparing addresses proves that the command gets the registered object itself and not a copy
  // with its own connections.
  EXPECT_EQ(&db->get(), dbs.get());
  // Not registered in this app: refused by name and command, whatever the page sent.
  auto sftp = reader.state<sftp::SFTPInstances>();
  // Must stop here if the lookup succeeds, since error() may not be called on a result that holds
  // a value.
  ASSERT_FALSE(sftp);
  EXPECT_EQ(sftp.error(),
            "state not managed for field `sftpInstances` on command `db_connect`. You must call `.manage()` "
            "before using this command");
}

}  // namespace
}  // namespace ve::commands
