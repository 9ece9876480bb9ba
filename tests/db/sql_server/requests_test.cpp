/*
 * Checks what run_sql_server_query and run_sql_server_statement send to a scripted TDS server and
 * what they make of its replies. Each test builds its own SqlServerPeer from rules that pair a
 * statement pattern with a reply, then calls with server.config(). The query call yields row
 * objects or an error, the statement call a row count or an error. The peer records what reaches
 * it as events, so the tests of requests read its "rpc" or "attention" events after the call has
 * returned. Rows and errors are compared as whole strings, so a changed member order, space or
 * word in a message fails a case.
 */
#include "src/db/sql_server/queries.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "src/platform/page_services/page_call.hpp"
#include "tests/db/sql_server_peer.hpp"

namespace ve::db {
namespace {

using nlohmann::json;
using testing::result;
using testing::rule;
using testing::server_error;
using testing::SqlServerPeer;

// Parsing fixes each value's JSON kind, which the declared SQL type then depends on: "1" would be
// an integer, but "1.0" and "25e-1" are floating-point numbers. A repeated object key keeps its
// last value.
std::vector<json> values_of(const std::string& array) { return json::parse(array).get<std::vector<json>>(); }

// Gives rows and failures one text form, so a table of cases can hold either. The ordered JSON
// type keeps the members in the order of the row object, which makes column order part of the
// comparison.
std::string rows_text(const std::expected<RowObjects, DbError>& rows) {
  return rows ? platform::json_text(nlohmann::ordered_json(*rows)) : rows.error().message;
}

TEST(SqlServerRequests, SendsTheStatementUnchangedWithDeclaredPositionalValues) {
  // The pattern is anchored only at its start, so this one rule answers both statements of the
  // test.
  SqlServerPeer server({rule("^update", {{{"count", 1}}})});
  // One character over the 4000 that nvarchar(4000) can declare; the case with exactly 4000 stays
  // below the switch to nvarchar(max).
  const std::string long_ascii(4001, 'a');
  std::string two_byte;
  // 2001 characters of two UTF-8 bytes each make 4002 bytes. The case expects nvarchar(max)
  // although the text has far fewer than 4000 characters, so the switch goes by the length in
  // bytes.
  for (int i = 0; i < 2001; ++i) two_byte += "é";
  struct Case {
    std::string value;  // as the page writes it
    std::string declared;
    std::string wire;  // how the driver sent it
    json received;     // what the server decoded
  };
  const std::vector<Case> cases = {
      {"null", "nvarchar(4000)", "nvarchar(4000)", nullptr},
      {"true", "bit", "bit", true},
      {"false", "bit", "bit", false},
      {"9223372036854775807", "bigint", "bigint", 9223372036854775807LL},
      {"-9223372036854775808", "bigint", "bigint", std::numeric_limits<std::int64_t>::min()},
      {"18446744073709551615", "float(53)", "float", 18446744073709551615.0},
      {"1.0", "float(53)", "float", 1.0},
      {"25e-1", "float(53)", "float", 2.5},
      {R"("Zoë 漢字")", "nvarchar(4000)", "nvarchar(4000)", "Zoë 漢字"},
      {R"("")", "nvarchar(4000)", "nvarchar(4000)", ""},
      {R"("a\u0000b")", "nvarchar(4000)", "nvarchar(4000)", std::string("a\0b", 3)},
      {json(std::string(4000, 'a')).dump(), "nvarchar(4000)", "nvarchar(4000)", std::string(4000, 'a')},
      {json(long_ascii).dump(), "nvarchar(max)", "nvarchar(max)", long_ascii},
      {json(two_byte).dump(), "nvarchar(max)", "nvarchar(max)", two_byte},
      {R"({"b":1,"a":[true,null],"b":2})", "nvarchar(4000)", "nvarchar(4000)", R"({"a":[true,null],"b":2})"},
      {R"([1,"x",{"z":{},"y":[]}])", "nvarchar(4000)", "nvarchar(4000)", R"([1,"x",{"y":[],"z":{}}])"},
  };
  // The array is joined as raw text rather than built from JSON values, so that the page's own
  // spelling, such as 25e-1 or a repeated key, goes through the parser.
  std::string values = "[";
  std::string declarations;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    values += (i ? "," : "") + cases[i].value;
    // Numbers the parameters from 1 in the order of the values, giving "@P1 nvarchar(4000),@P2
    // bit,@P3 bit" and so on, with no space after the comma.
    declarations += (i ? ",@P" : "@P") + std::to_string(i + 1) + " " + cases[i].declared;
  }
  // The lower-case @p1, the comment, the quotes and the final newline would each show any trimming
  // or rewriting of the statement.
  const std::string query = "update t set a = @p1 -- unchanged, even \"this\"\n";
  auto count = run_sql_server_statement(server.config(), query, values_of(values + "]"));
  ASSERT_TRUE(count) << count.error().message;

  auto rpc = server.peer.last("rpc");
  EXPECT_EQ(rpc["procedure"], "sp_executesql");
  EXPECT_EQ(rpc["statement"], query);
  EXPECT_EQ(rpc["statement_wire"], "nvarchar(max)");
  EXPECT_EQ(rpc["declarations"], declarations);
  EXPECT_EQ(rpc["declarations_wire"], "nvarchar(max)");
  // The loop below indexes both lists together, so the counts must agree first.
  ASSERT_EQ(rpc["values"].size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].value.substr(0, 40));
    EXPECT_EQ(rpc["values"][i]["wire"], cases[i].wire);
    EXPECT_EQ(rpc["values"][i]["value"], cases[i].received);
  }

  // A statement without values still arrives as an rpc event, with an empty declaration text and
  // no values.
  ASSERT_TRUE(run_sql_server_query(server.config(), "update without values", {}));
  EXPECT_EQ(server.peer.last("rpc")["declarations"], "");
  EXPECT_TRUE(server.peer.last("rpc")["values"].empty());
}

TEST(SqlServerRequests, RowsOfEveryTypeInTheirJsonForms) {
  // Two rows are checked per column: one with the stored value and one with null. Binary and XML
  // columns set expected_null because their null also has a text form of its own.
  struct Case {
    json column;           // {"type": …} as the server declares it
    json stored;           // the value as the script writes it
    std::string expected;  // the row object's member as the page receives it
    std::string expected_null = "null";
  };
  // Money is a 64-bit count of ten-thousandths, so its lowest value is the lowest 64-bit integer
  // divided by 10000. Doubles of this size lie 0.125 apart and can't hold .5808, so the expected
  // text is made from the nearest double.
  const double lowest_money = static_cast<double>(std::numeric_limits<std::int64_t>::min()) / 10000;
  // Days in date count from 0001-01-01 (738899 for 2024-01-15), in datetime from 1900-01-01
  // (45304). Time increments are seconds times ten to the scale: 10:30 is 37800 s, or 378000000000
  // at scale 7. A datetime counts 1/300 s, so 10:30 is 11340000, and smalldatetime counts minutes,
  // 630. A datetimeoffset holds UTC: 10:30 at -05:00 is 15:30, or 558000000000. The bigint
  // 9007199254740993 is 2^53 + 1, which a double would round; decimals do become doubles, hence
  // 123.0. NaN and infinity have no JSON number and read as null.
  const std::vector<Case> cases = {
      {{{"type", "tinyint"}}, 255, "255"},
      {{{"type", "smallint"}}, -2, "-2"},
      {{{"type", "int"}}, 2147483647, "2147483647"},
      {{{"type", "bigint"}}, 9007199254740993LL, "9007199254740993"},
      {{{"type", "float"}}, 0.1, "0.1"},
      {{{"type", "float"}}, "nan", "null"},
      {{{"type", "real"}}, 0.1, "0.10000000149011612"},
      {{{"type", "real"}}, "-inf", "null"},
      {{{"type", "money"}}, "12.3400", "12.34"},
      {{{"type", "money"}}, "-922337203685477.5808", platform::json_text(lowest_money)},
      {{{"type", "smallmoney"}}, "-1.5000", "-1.5"},
      {{{"type", "decimal(5,2)"}}, "12.50", "12.5"},
      {{{"type", "decimal(5,2)"}}, "-1.50", "-1.5"},
      {{{"type", "decimal(5,0)"}}, "123", "123.0"},
      {{{"type", "numeric(38,0)"}}, "12345678901234567890123456789012345678", "1.2345678901234568e+37"},
      {{{"type", "bit"}}, true, "true"},
      {{{"type", "char(4)"}}, "ab", R"("ab")"},
      {{{"type", "varchar(10)"}}, "Zoë", R"("Zoë")"},
      {{{"type", "nchar(2)"}}, "漢字", R"("漢字")"},
      {{{"type", "nvarchar(20)"}}, "Zoë \"漢字\"\n", R"("Zoë \"漢字\"\n")"},
      {{{"type", "nvarchar(max)"}}, std::string(9000, 'x') + "漢", json(std::string(9000, 'x') + "漢").dump()},
      {{{"type", "text"}}, "plain", R"("plain")"},
      {{{"type", "ntext"}}, "Zoë", R"("Zoë")"},
      {{{"type", "uniqueidentifier"}},
       "6F9619FF-8B86-D011-B42D-00C04FC964FF",
       R"("6f9619ff-8b86-d011-b42d-00c04fc964ff")"},
      {{{"type", "binary(3)"}}, "0102ff", R"x("Binary(Some([1, 2, 255]))")x", R"x("Binary(None)")x"},
      {{{"type", "varbinary(10)"}}, "", R"x("Binary(Some([]))")x", R"x("Binary(None)")x"},
      {{{"type", "image"}}, "00ff", R"x("Binary(Some([0, 255]))")x", R"x("Binary(None)")x"},
      {{{"type", "xml"}},
       "<a t=\"1\">\\\t\r\ne\u0301</a>",
       platform::json_text(R"x(Xml(Some(XmlData { data: "<a t=\"1\">\\\t\r\ne\u{301}</a>", schema: None })))x"),
       R"x("Xml(None)")x"},
      {{{"type", "date"}}, "2024-01-15", R"x("Date(738899)")x"},
      {{{"type", "time(7)"}}, "10:30:00", R"("Time { increments: 378000000000, scale: 7 }")"},
      {{{"type", "time(3)"}}, "10:30:00.123", R"("Time { increments: 37800123, scale: 3 }")"},
      {{{"type", "time(0)"}}, "23:59:59", R"("Time { increments: 86399, scale: 0 }")"},
      {{{"type", "datetime"}}, "2024-01-15 10:30:00", R"("DateTime { days: 45304, seconds_fragments: 11340000 }")"},
      {{{"type", "datetime"}}, "1899-12-31 23:59:59.997", R"("DateTime { days: -1, seconds_fragments: 25919999 }")"},
      {{{"type", "smalldatetime"}}, "2024-01-15 10:30", R"("SmallDateTime { days: 45304, seconds_fragments: 630 }")"},
      {{{"type", "datetime2(7)"}},
       "2024-01-15 10:30:00",
       R"x("DateTime2 { date: Date(738899), time: Time { increments: 378000000000, scale: 7 } }")x"},
      {{{"type", "datetime2(3)"}},
       "2024-01-15 10:30:00.123",
       R"x("DateTime2 { date: Date(738899), time: Time { increments: 37800123, scale: 3 } }")x"},
      {{{"type", "datetimeoffset(7)"}},
       "2024-01-15 10:30:00 -05:00",
       R"x("DateTimeOffset { datetime2: DateTime2 { date: Date(738899), time: Time { increments: 558000000000, scale: 7 } }, offset: -300 }")x"},
      // The UTC time of day lies in the next day.
      {{{"type", "datetimeoffset(0)"}},
       "2024-01-15 23:30:00 -05:30",
       R"x("DateTimeOffset { datetime2: DateTime2 { date: Date(738900), time: Time { increments: 18000, scale: 0 } }, offset: -330 }")x"},
  };
  json columns = json::array(), stored = json::array(), nulls = json::array();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    json column = cases[i].column;
    // Names must be unique, since columns that share a name end up as one member of the row
    // object.
    column["name"] = "c" + std::to_string(i);
    columns.push_back(column);
    stored.push_back(cases[i].stored);
    nulls.push_back(nullptr);
  }
  // All types share one result set, with the stored values as its first row and the nulls as its
  // second.
  SqlServerPeer server({rule("^types$", {result(columns, {stored, nulls})})});
  auto rows = run_sql_server_query(server.config(), "types", {});
  ASSERT_TRUE(rows) << rows.error().message;
  ASSERT_EQ(rows->size(), 2u);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].column.dump() + " " + cases[i].stored.dump().substr(0, 60));
    const std::string name = "c" + std::to_string(i);
    EXPECT_EQ(platform::json_text((*rows)[0][name]), cases[i].expected);
    EXPECT_EQ(platform::json_text((*rows)[1][name]), cases[i].expected_null);
  }
}

TEST(SqlServerRequests, RowObjectsFollowTheColumnsOfTheirOwnResultSet) {
  // The name "a" stands first and third, with values 1 and 3, so the case shows both which place
  // and which value a repeated name keeps.
  json ints = {{{"name", "a"}, {"type", "int"}}, {{"name", "b"}, {"type", "int"}}, {{"name", "a"}, {"type", "int"}}};
  // An empty name is a key like any other: two unnamed columns share the member "", and the later
  // value, 2, stays.
  json unnamed = {{{"name", ""}, {"type", "int"}}, {{"name", ""}, {"type", "int"}}};
  SqlServerPeer server({
      rule("^same names$", {result(ints, {{1, 2, 3}})}),
      rule("^unnamed$", {result(unnamed, {{1, 2}})}),
      rule("^two selects$", {result({{{"name", "a"}, {"type", "int"}}}, {{1}, {2}}),
                             result({{{"name", "B"}, {"type", "nvarchar(5)"}}}, {{"x"}})}),
      rule("^update$", {{{"count", 4}}}),
      rule("^empty$", {result({{{"name", "a"}, {"type", "int"}}}, {})}),
  });
  struct Case {
    std::string query;
    std::string rows;
  };
  // The rows of both selects come back in one list, each with the names and types of its own set.
  // A reply with only a count and a result set without rows both give an empty list, not an error.
  for (const auto& c : std::vector<Case>{
           {"same names", R"([{"a":3,"b":2}])"},  // the first place, the last value
           {"unnamed", R"([{"":2}])"},
           {"two selects", R"([{"a":1},{"a":2},{"B":"x"}])"},
           {"update", "[]"},
           {"empty", "[]"},
       }) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(rows_text(run_sql_server_query(server.config(), c.query, {})), c.rows);
  }
}

TEST(SqlServerRequests, RowCountsAddUp) {
  // The replies cover a bare count, a result set whose rows are counted, an empty reply and
  // several counts in one reply. The last rule puts the trigger's count of 1 before the
  // statement's own 2, and the caller must get the 2.
  SqlServerPeer server({
      rule("^update two$", {{{"count", 2}}}),
      rule("^select three$", {result({{{"name", "a"}, {"type", "int"}}}, {{1}, {2}, {3}})}),
      rule("^nothing$", {}),
      rule("^two updates$", {{{"count", 2}}, {{"count", 3}}}),
      rule("^update then select$", {{{"count", 4}}, result({{{"name", "a"}, {"type", "int"}}}, {{1}})}),
      // A trigger's statements report their counts before the statement that fired it
      // (here one audit row inserted for an update of two).
      rule("^update with trigger$", {{{"count", 1}, {"command", "insert"}}, {{"count", 2}}}),
  });
  struct Case {
    std::string query;
    std::uint64_t count;
  };
  for (const auto& c : std::vector<Case>{
           {"update two", 2},
           {"select three", 3},
           {"nothing", 0},
           // FreeTDS's ODBC driver keeps one count per stretch of a procedure's
           // statements that has no result set: the last. The full sums (5 and 5)
           // are out of its reach; the page sends one statement per call.
           {"two updates", 3},
           {"update then select", 1},
           {"update with trigger", 2},
       }) {
    SCOPED_TRACE(c.query);
    auto count = run_sql_server_statement(server.config(), c.query, {});
    ASSERT_TRUE(count) << count.error().message;
    EXPECT_EQ(*count, c.count);
  }
}

// The prefix tells how far a query got: "Query failed" when no row had arrived, the fetch message
// once one had. The statement call has a single prefix, "Execute failed", for both.
TEST(SqlServerRequests, FailuresSayWhetherRowsHadBegun) {
  json int_column = {{{"name", "a"}, {"type", "int"}}};
  // The server sends state 1, yet the state stays empty in the text, and the two spaces after
  // "executing" are part of the message. Both must stay as they are for the comparison to hold.
  const std::string not_found =
      "Token error: 'Invalid object name 'nowhere'.' on server TESTSRV executing  on line 1 (code: 208, state: , "
      "class: 16)";
  // A count before the error does not count as rows begun, so that query still reports "Query
  // failed"; one delivered row is enough to change the prefix. The two hangup rules draw the same
  // line for a lost connection.
  SqlServerPeer server({
      rule("^missing table$", {server_error(208, "Invalid object name 'nowhere'.")}),
      rule("^rows then error$", {result(int_column, {{1}}), server_error(208, "Invalid object name 'nowhere'.")}),
      rule("^error then rows$", {server_error(208, "Invalid object name 'nowhere'."), result(int_column, {{1}})}),
      rule("^count then error$", {{{"count", 2}}, server_error(208, "Invalid object name 'nowhere'.")}),
      rule("^notice$", {{{"info", {{"number", 0}, {"class", 0}, {"message", "just saying"}}}}, {{"count", 1}}}),
      rule("^lost before$", {{{"hangup", true}}}),
      rule("^lost after$", {result(int_column, {{1}}), {{"hangup", true}}}),
      rule("^variant$", {result({{{"name", "v"}, {"type", "sql_variant"}}}, {{5}})}),
  });
  const std::string eof = "An error occured during the attempt of performing I/O: Unexpected EOF from the server";
  struct Case {
    std::string query;
    std::string select;   // what db_select answers
    std::string execute;  // what db_execute answers
  };
  for (const auto& c : std::vector<Case>{
           {"missing table", "Query failed: " + not_found, "Execute failed: " + not_found},
           {"rows then error", "Failed to etch results: " + not_found, "Execute failed: " + not_found},
           {"error then rows", "Query failed: " + not_found, "Execute failed: " + not_found},
           {"count then error", "Query failed: " + not_found, "Execute failed: " + not_found},
           {"notice", "[]", "1"},  // a message below class 11 is no error
           {"lost before", "Query failed: " + eof, "Execute failed: " + eof},
           {"lost after", "Failed to etch results: " + eof, "Execute failed: " + eof},
           // A type without a JSON form fails the rows only; a count needs no values.
           {"variant",
            "Failed to etch results: Conversion error: column `v` has the type sql_variant, which has no JSON form",
            "1"},
       }) {
    SCOPED_TRACE(c.query);
    // Each statement runs twice, once through either call, and the server gives the same scripted
    // reply both times. After a hangup the second call therefore has to reach the server again.
    EXPECT_EQ(rows_text(run_sql_server_query(server.config(), c.query, {})), c.select);
    auto count = run_sql_server_statement(server.config(), c.query, {});
    EXPECT_EQ(count ? std::to_string(*count) : count.error().message, c.execute);
  }
}

TEST(SqlServerRequests, AServerErrorKeepsEveryFieldTheDriverHandsOver) {
  // The server sends all six fields (an independent client reads them in TdsPeerCheck);
  // FreeTDS's driver keeps number, text, server, line and class, never state or procedure.
  auto error = [](int number, int state, int severity, const std::string& procedure, int line) {
    return json{{"error",
                 {{"number", number},
                  {"state", state},
                  {"class", severity},
                  {"message", "refused"},
                  {"procedure", procedure},
                  {"line", line}}}};
  };
  SqlServerPeer server({
      rule("^in a procedure$", {error(547, 7, 16, "usp_ship_order", 12)}),
      rule("^lowest error class$", {error(50000, 3, 11, "", 2)}),
      rule("^after a notice$", {{{"info", {{"number", 0}, {"class", 0}, {"message", "just saying"}, {"line", 9}}}},
                                error(2627, 1, 14, "usp_book", 40)}),
  });
  struct Case {
    std::string query;
    std::string text;
  };
  for (const auto& c : std::vector<Case>{
           {"in a procedure", "on line 12 (code: 547, state: , class: 16)"},
           {"lowest error class", "on line 2 (code: 50000, state: , class: 11)"},
           {"after a notice", "on line 40 (code: 2627, state: , class: 14)"},
       }) {
    SCOPED_TRACE(c.query);
    auto count = run_sql_server_statement(server.config(), c.query, {});
    ASSERT_FALSE(count);
    EXPECT_EQ(count.error().message, "Execute failed: Token error: 'refused' on server TESTSRV executing  " + c.text);
  }
}

TEST(SqlServerRequests, AStatementThatTakesTooLongIsCancelled) {
  // The reply is held back for 3 seconds, well past the 1-second limit given below.
  SqlServerPeer server({rule("^slow$", {{{"count", 1}}}, 3)});
  // The second limit is the one that runs out here and is named in the message; the first is
  // generous so that it plays no part.
  SqlServerLimits limits{std::chrono::seconds(15), std::chrono::seconds(1)};
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(rows_text(run_sql_server_query(server.config(), "slow", {}, limits)),
            "Query failed: no answer from the server within 1 s");
  // The bound lies just under the 3-second delay: a call that waited for the server's answer
  // before reporting the timeout would miss it.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2900));
  EXPECT_EQ(server.peer.events("attention").size(), 1u);  // the server was told to stop
}

}  // namespace
}  // namespace ve::db
