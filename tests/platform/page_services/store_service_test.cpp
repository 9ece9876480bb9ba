/*
 * Drives the store service through the same commands a page sends and checks both the answers and
 * the JSON files left on disk. A test loads a store by path, gets a resource id back and passes
 * that id to the later commands. The data folder hangs on the process-wide XDG_DATA_HOME, so the
 * fixture points it at a temporary folder for each test and puts it back afterwards. Values set by
 * a command stay in memory until a save, and starting a second service shows what really reached
 * the disk.
 */
#include "src/platform/page_services/store_service.hpp"

#include <stdlib.h>

#include <chrono>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/platform/page_services/kv_store.hpp"
#include "tests/platform/page_services/page_call_support.hpp"
#include "tests/support/fake_desktop.hpp"
#include "tests/support/files.hpp"

namespace ve::platform {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;
using testing::Answer;
using ::testing::HasSubstr;
using testing::read_text;
using testing::write_text;

// With automatic saving off, the file changes only on an explicit save, so a test can compare its
// content without racing a background write.
const json kNoAutoSave = {{"autoSave", false}, {"defaults", json::object()}};

// The page's view: a store service over an application-data folder of its own.
class Store : public ::testing::Test {
 protected:
  // The fixture's members are constructed before this runs, so service_ already exists when the
  // variable changes; a command must therefore come after this point to work in tmp_.
  void SetUp() override {
    // Copied into a string before setenv, because the pointer from getenv may stop being valid
    // once the variable is replaced.
    if (const char* old = getenv("XDG_DATA_HOME")) saved_xdg_ = old;
    setenv("XDG_DATA_HOME", tmp_.path().c_str(), 1);
    fs::create_directories(folder());
  }
  // A variable that was set but blank is restored as blank, and one that was absent is removed
  // again; the optional keeps the two apart.
  void TearDown() override {
    if (saved_xdg_)
      setenv("XDG_DATA_HOME", saved_xdg_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }

  fs::path folder() const { return tmp_.path() / f_.config.identifier; }
  // Goes to whatever service_ points at now, so after restart() the ids of the earlier service
  // must not be reused and the store has to be loaded again.
  Answer call(std::string_view command, json args = json::object()) {
    return testing::call_service(*service_, *f_.app, command, args);
  }
  // The resource id of a freshly loaded store; fails the test otherwise.
  json load(const std::string& path, const json& options = kNoAutoSave) {
    Answer a = call("load", {{"path", path}, {"options", options}});
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns one; the caller goes on with whatever came back.
    EXPECT_TRUE(a.resolved) << a.value;
    EXPECT_TRUE(a.value.is_number_unsigned()) << a.value;
    return a.value;
  }
  // Runs a fresh service, as the next start of the program would.
  void restart() { service_ = make_store_service(); }

  testing::TempFolder tmp_;
  std::optional<std::string> saved_xdg_;
  testing::FakeApp f_;
  // Declared last and so destroyed first, while the app and the temporary folder it was used with
  // still exist.
  std::unique_ptr<PageService> service_ = make_store_service();
};

TEST_F(Store, SettingsRoundTripThroughTheWholeFile) {
  json rid = load("settings.json");
  const json settings = {{"pharmacy", {{"currentSelection", "PrimeRX"}}}, {"courier", {{"apiKey", ""}}}};
  ASSERT_TRUE(call("set", {{"rid", rid}, {"key", "settings"}, {"value", settings}}).resolved);
  ASSERT_TRUE(call("set", {{"rid", rid}, {"key", "previousVersion"}, {"value", "1.0.7"}}).resolved);
  EXPECT_FALSE(fs::exists(folder() / "settings.json")) << "set must not write while automatic saving is off";

  Answer saved = call("save", {{"rid", rid}});
  ASSERT_TRUE(saved.resolved) << saved.value;
  // The whole object, keys in the order they were first set: what the backend's readers parse.
  const ordered_json on_disk = ordered_json::parse(read_text(folder() / "settings.json"));
  // The texts are compared so that key order counts: settings was set first and must come first,
  // whereas a store that sorted its keys would write previousVersion before it.
  EXPECT_EQ(on_disk.dump(), ordered_json({{"settings", settings}, {"previousVersion", "1.0.7"}}).dump());

  restart();
  rid = load("settings.json");
  // The answer to get is a pair of value and found flag, so a missing key gives [null, false] and
  // not an error.
  EXPECT_EQ(call("get", {{"rid", rid}, {"key", "settings"}}).value, json::array({settings, true}));
  EXPECT_EQ(call("get", {{"rid", rid}, {"key", "missing"}}).value, json::array({nullptr, false}));
}

TEST_F(Store, DefaultsUnderTheFileAndTheCommandsOverIt) {
  write_text(folder() / "prefs.json", R"({"b":2,"a":10})");
  json rid = load("prefs.json", {{"autoSave", false}, {"defaults", {{"a", 1}, {"c", 3}}}});
  // Takes the arguments by value so that the rid can be added to them without touching the
  // caller's object.
  auto ask = [&](const char* command, json extra = json::object()) {
    extra["rid"] = rid;
    return call(command, extra).value;
  };
  // The defaults lay down the order and the file goes over them: a keeps its first place but takes
  // 10 from the file, c stays at 3, and b, known only to the file, is appended.
  EXPECT_EQ(ask("entries"), json::parse(R"([["a",10],["c",3],["b",2]])"));
  EXPECT_EQ(ask("keys"), json::parse(R"(["a","c","b"])"));
  EXPECT_EQ(ask("values"), json::parse("[10,3,2]"));
  EXPECT_EQ(ask("length"), 3);
  EXPECT_EQ(ask("has", {{"key", "c"}}), true);
  // Delete answers whether the key was there, hence true and then false for the same key.
  EXPECT_EQ(ask("delete", {{"key", "c"}}), true);
  EXPECT_EQ(ask("delete", {{"key", "c"}}), false);
  EXPECT_EQ(ask("has", {{"key", "c"}}), false);
  ask("reset");
  // Reset goes back to the defaults alone: a drops from 10 to 1, the deleted c returns, and b,
  // which came from the file, is gone.
  EXPECT_EQ(ask("entries"), json::parse(R"([["a",1],["c",3]])"));
  ask("clear");
  // Clear empties the store altogether, defaults included, unlike reset.
  EXPECT_EQ(ask("length"), 0);
  EXPECT_EQ(read_text(folder() / "prefs.json"), R"({"b":2,"a":10})") << "nothing was saved";
}

TEST_F(Store, SavesByItselfUnlessTold) {
  // No autoSave option is given, so this relies on automatic saving being on by default.
  json rid = load("auto.json", json::object());
  ASSERT_TRUE(call("set", {{"rid", rid}, {"key", "k"}, {"value", 1}}).resolved);
  // The write comes some time after the set, so the test polls for up to ten seconds. The parse
  // that follows relies on the file appearing with its full content.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(folder() / "auto.json") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(folder() / "auto.json"));
  EXPECT_EQ(json::parse(read_text(folder() / "auto.json")), json({{"k", 1}}));
}

// Settings the user had must never be replaced by defaults because they did not
// parse: the damaged file opens as the defaults and is kept aside at the first save.
TEST_F(Store, ADamagedFileOpensAsTheDefaultsAndIsKeptAsideAtTheFirstSave) {
  // The outer object counts as a level too, so nested(n) is n + 1 levels deep.
  const auto nested = [](int depth) {
    return R"({"settings": )" + std::string(depth, '[') + std::string(depth, ']') + "}";
  };
  // In turn: cut off in the middle, an array where an object is needed, no content, a byte that is
  // not UTF-8, nesting far beyond the limit, and nesting just one level beyond it.
  const std::vector<std::string> damaged{
      R"({"settings": {"pharmacy")", "[1,2]", "", "{\"a\":\"\xff\"}", nested(300000), nested(platform::kMaxStoreDepth)};
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    const std::string& content = damaged[i];
    // Each content gets a file name of its own, so the search for set-aside copies below finds
    // those of this round only.
    const std::string name = "settings" + std::to_string(i) + ".json";
    write_text(folder() / name, content);
    json rid = load(name, {{"defaults", {{"settings", 1}}}, {"autoSave", false}});
    EXPECT_EQ(call("get", {{"rid", rid}, {"key", "settings"}}).value, json::array({1, true})) << content;
    EXPECT_EQ(read_text(folder() / name), content) << "opening changes nothing on disk";

    ASSERT_TRUE(call("set", {{"rid", rid}, {"key", "settings"}, {"value", 2}}).resolved);
    ASSERT_TRUE(call("save", {{"rid", rid}}).resolved) << content;
    // By now the file on disk is the good one from the first save; a second save must not set that
    // aside as well.
    ASSERT_TRUE(call("save", {{"rid", rid}}).resolved) << content;
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(folder()))
      if (entry.path().filename().string().starts_with(name + ".bad-")) aside.push_back(entry.path());
    // ASSERT, because aside[0] is read next.
    ASSERT_EQ(aside.size(), 1u) << "one copy, also after a second save: " << content;
    EXPECT_EQ(read_text(aside[0]), content);
    EXPECT_EQ(json::parse(read_text(folder() / name)), json({{"settings", 2}}));
  }
}

TEST_F(Store, AFileNestedUpToTheLimitOpensWhole) {
  const int depth = platform::kMaxStoreDepth - 1;  // the settings object is one level more
  const std::string value = std::string(depth, '[') + std::string(depth, ']');
  write_text(folder() / "deep.json", R"({"settings": )" + value + "}");
  // The default of 1 would show up in the get below if the file were taken for damaged.
  json rid = load("deep.json", {{"defaults", {{"settings", 1}}}});
  EXPECT_EQ(call("get", {{"rid", rid}, {"key", "settings"}}).value, json::array({json::parse(value), true}));
}

TEST_F(Store, ReloadTakesTheFileAgainButNotABadOne) {
  // The file does not exist yet: the load succeeds with an empty store, and the file is then
  // written behind its back.
  json rid = load("settings.json");
  write_text(folder() / "settings.json", R"({"previousVersion":"1.0.6"})");
  ASSERT_TRUE(call("reload", {{"rid", rid}}).resolved);
  EXPECT_EQ(call("get", {{"rid", rid}, {"key", "previousVersion"}}).value, json::array({"1.0.6", true}));

  write_text(folder() / "settings.json", "{broken");
  EXPECT_FALSE(call("reload", {{"rid", rid}}).resolved);
  // A reload that fails keeps the values of the last good one instead of emptying the store or
  // falling back to defaults.
  EXPECT_EQ(call("get", {{"rid", rid}, {"key", "previousVersion"}}).value, json::array({"1.0.6", true}));
}

TEST_F(Store, PathsStayInsideTheDataFolder) {
  // Absolute paths, paths that climb out directly or after a detour, and paths that name a folder
  // instead of a file, such as "sub/..", which leads back to the data folder itself.
  for (const char* path : {"/etc/passwd", "../settings.json", "a/../../x.json", "sub/..", "", ".", "sub/"}) {
    Answer a = call("load", {{"path", path}});
    EXPECT_FALSE(a.resolved) << path;
    EXPECT_THAT(a.value.dump(), HasSubstr("refused")) << path;
    EXPECT_FALSE(call("get_store", {{"path", path}}).resolved) << path;
  }
  // One file, one store, however the path is written.
  json rid = load("sub/dir/s.json");
  EXPECT_EQ(load("sub/./dir/s.json"), rid);
  EXPECT_EQ(call("get_store", {{"path", "sub/dir/s.json"}}).value, rid);
  // A valid path with no store loaded answers null; the refused paths above fail instead.
  EXPECT_EQ(call("get_store", {{"path", "other.json"}}).value, nullptr);
  ASSERT_TRUE(call("save", {{"rid", rid}}).resolved);
  // The save has to create sub/dir first, and a store without entries is written as an empty
  // object.
  EXPECT_EQ(json::parse(read_text(folder() / "sub" / "dir" / "s.json")), json::object());
}

TEST_F(Store, AFailedSaveIsReportedAndLeavesNoTemporaryFile) {
  json rid = load("settings.json");
  // A folder with something in it now sits where the file should go, so a file cannot be renamed
  // over it.
  fs::create_directories(folder() / "settings.json" / "in-the-way");
  Answer a = call("save", {{"rid", rid}});
  EXPECT_FALSE(a.resolved);
  EXPECT_THAT(a.value.dump(), HasSubstr("cannot replace"));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"settings.json"});
}

TEST_F(Store, CallsWithoutALoadedStoreOrArgumentsAreRefused) {
  struct Case {
    const char* command;
    json args;
    std::string text;
  };
  json rid = load("settings.json");
  for (
      const Case& c : std::vector<Case>{
          {"get", {{"rid", 99}, {"key", "k"}}, "no store is loaded with resource id 99"},
          {"get",
           {{"rid", "1"}, {"key", "k"}},
           R"(invalid args `rid` for command `get`: invalid type: string "1", expected u32)"},
          {"get", {{"rid", rid}}, "invalid args `key` for command `get`: command get missing required key key"},
          {"set",
           {{"rid", rid}, {"key", "k"}},
           "invalid args `value` for command `set`: command set missing required key value"},
          {"load",
           {{"path", 7}},
           "invalid args `path` for command `load`: invalid type: integer `7`, expected a string"},
          {"load",
           {{"path", "x.json"}, {"options", {{"defaults", 1}}}},
           "invalid args `defaults` for command `load`: invalid type: integer `1`, expected a map"},
          {"load",
           {{"path", "x.json"}, {"options", {{"autoSave", "yes"}}}},
           R"(invalid args `autoSave` for command `load`: invalid type: string "yes", expected a boolean or a number)"},
      }) {
    Answer a = call(c.command, c.args);
    EXPECT_FALSE(a.resolved) << c.args;
    // The message is compared whole, so a change of wording on the service's side fails here.
    EXPECT_EQ(a.value, c.text) << c.args;
  }
  // A null value is a value.
  ASSERT_TRUE(call("set", {{"rid", rid}, {"key", "k"}, {"value", nullptr}}).resolved);
  // The flag is what tells this stored null from a missing key, which gives [null, false].
  EXPECT_EQ(call("get", {{"rid", rid}, {"key", "k"}}).value, json::array({nullptr, true}));
}

}  // namespace
}  // namespace ve::platform
