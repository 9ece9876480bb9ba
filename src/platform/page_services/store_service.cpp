/*
 * Serves key-value stores to the page, each bound to one file and addressed by a number. A load
 * checks path and options, then opens the store in a task and registers it; later calls send the
 * number back to reach it. Reads and changes are answered within the call, while loading, saving
 * and reloading run as tasks. A change starts a save of its own when the store asks for that, and
 * the page's answer does not wait for it.
 */
#include "src/platform/page_services/store_service.hpp"

#include <cstdint>
#include <map>
#include <mutex>

#include "src/platform/desktop/known_folders.hpp"
#include "src/platform/log/log.hpp"
#include "src/platform/page_services/kv_store.hpp"
#include "src/platform/page_services/page_call.hpp"

namespace ve::platform {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

constexpr std::string_view kTarget = "vazazovid_urirudav_uri::store";

// The open stores by resource id and by file; shared with the tasks that load them.
class StoreRegistry {
 public:
  std::shared_ptr<KeyValueStore> find(std::uint32_t rid) const {
    std::lock_guard lock(mutex_);
    auto it = by_rid_.find(rid);
    return it == by_rid_.end() ? nullptr : it->second;
  }
  // Finds a store only under the path its file() reported when it was added, so both sides must
  // spell the path alike; store_file_path() normalizes it for that.
  std::optional<std::uint32_t> rid_of(const fs::path& file) const {
    std::lock_guard lock(mutex_);
    auto it = by_file_.find(file);
    if (it == by_file_.end()) return std::nullopt;
    return it->second;
  }
  // The id of the store already open for that file, else of this one.
  std::uint32_t add(std::shared_ptr<KeyValueStore> store) {
    std::lock_guard lock(mutex_);
    // Two loads of one file may both have found it not open. The first gets id 1 and the counter
    // moves to 2; the second finds the file taken, gets 1 as well, and its own store is dropped.
    auto [it, added] = by_file_.emplace(store->file(), next_rid_);
    if (added) by_rid_.emplace(next_rid_++, std::move(store));
    return it->second;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::uint32_t, std::shared_ptr<KeyValueStore>> by_rid_;
  std::map<fs::path, std::uint32_t> by_file_;
  // Entries are not removed, so an id given out stays valid as long as the registry lives and is
  // not used for another store.
  std::uint32_t next_rid_ = 1;
};

struct LoadOptions {
  ordered_json defaults = ordered_json::object();
  bool auto_save = true;  // the page's default: save after every change
};

// A number is a delay before saving; saving at once serves as well.
Decoded<bool> decode_auto_save(const json& value) {
  if (value.is_boolean()) return value.get<bool>();
  // Holds for 0 too: only false turns automatic saving off. A text such as "100" is an error.
  if (value.is_number()) return true;
  return std::unexpected(invalid_type(value, "a boolean or a number"));
}

// The members of options are read as the call's own arguments are.
std::expected<LoadOptions, std::string> load_options(const PageArgs& args) {
  auto options = args.optional_object("options");
  if (!options) return std::unexpected(options.error());
  LoadOptions out;
  // Options absent or null: empty defaults, with automatic saving on.
  if (!*options) return out;
  // Carries the outer command's name, so a bad member reads "invalid args `autoSave` for command
  // `load`: ...".
  const PageArgs o(args.command(), **options);
  auto defaults = o.optional_object("defaults");
  if (!defaults) return std::unexpected(defaults.error());
  // The source object keeps its keys sorted, so the defaults arrive in key order, not in the order
  // the page wrote them.
  if (*defaults) out.defaults = ordered_json(**defaults);
  auto auto_save = o.optional("autoSave", decode_auto_save);
  if (!auto_save) return std::unexpected(auto_save.error());
  if (*auto_save) out.auto_save = **auto_save;
  return out;
}

class StoreService : public PageService {
 public:
  std::string_view name() const override { return "store"; }
  std::expected<ServiceStart, std::string> initialize(App&) override { return ServiceStart::Continue; }

  void call(App& app, std::string_view command, const json& args, std::unique_ptr<Reply> reply) override {
    const PageArgs a(command, args);
    // A load may answer later from a task and so takes the reply over; get_store answers before
    // returning and only borrows it.
    if (command == "load") return load(app, a, std::move(reply));
    if (command == "get_store") return get_store(app, a, *reply);

    // The commands from here on work on a loaded store. The id is read before the command is
    // looked at, so an unknown command without one is rejected for the missing rid.
    auto rid = a.u32("rid");
    if (!rid) return reject_text(*reply, rid.error());
    std::shared_ptr<KeyValueStore> store = registry_->find(*rid);
    if (!store) return reject_text(*reply, "no store is loaded with resource id " + std::to_string(*rid));

    // The task holds its own pointer to the store, which therefore lives until the work is done.
    if (command == "save") return in_task(app, std::move(reply), [store] { return store->save(); });
    if (command == "reload") return in_task(app, std::move(reply), [store] { return store->reload(); });
    if (command == "keys") return resolve_json(*reply, store->keys());
    if (command == "values") return resolve_json(*reply, store->values());
    if (command == "entries") return resolve_json(*reply, store->entries());
    if (command == "length") return resolve_json(*reply, store->length());
    if (command == "clear" || command == "reset") {
      command == "clear" ? store->clear() : store->reset();
      changed(app, store);
      return resolve_json(*reply, nullptr);
    }

    // The remaining commands need a key as well.
    auto key = a.text("key");
    if (!key) return reject_text(*reply, key.error());
    if (command == "get") {
      auto [value, exists] = store->get(*key);
      // The page gets [value, exists]; the flag tells a stored null from a key that is not there.
      return resolve_json(*reply, ordered_json::array({std::move(value), exists}));
    }
    if (command == "has") return resolve_json(*reply, store->has(*key));
    if (command == "delete") {
      const bool existed = store->erase(*key);
      // Deleting an absent key changes nothing, so no save is started.
      if (existed) changed(app, store);
      return resolve_json(*reply, existed);
    }
    if (command == "set") {
      // A null value is stored like any other; only a missing one is rejected.
      auto value = a.value("value");
      if (!value) return reject_text(*reply, value.error());
      store->set(*key, ordered_json(**value));
      changed(app, store);
      return resolve_json(*reply, nullptr);
    }
    reject_text(*reply, "store command " + std::string(command) + " is not supported");
  }

 private:
  static std::expected<fs::path, std::string> file_for(App& app, const PageArgs& a) {
    auto path = a.text("path");
    if (!path) return std::unexpected(path.error());
    return store_file_path(app_data_dir(app.config().identifier), *path);
  }

  void load(App& app, const PageArgs& a, std::unique_ptr<Reply> reply) {
    auto file = file_for(app, a);
    if (!file) return reject_text(*reply, file.error());
    auto options = load_options(a);
    if (!options) return reject_text(*reply, options.error());
    // Comes after the options are read, so malformed options are rejected even for an open store.
    // Valid ones have no effect then: the store keeps those it was opened with.
    if (auto rid = registry_->rid_of(*file)) return resolve_json(*reply, *rid);
    std::shared_ptr<Reply> r(std::move(reply));
    // Captures the registry, not the service, so the task does not depend on the service still
    // existing.
    app.tasks().spawn("store load", [registry = registry_, file = std::move(*file), options = std::move(*options), r] {
      auto store = KeyValueStore::open(file, options.defaults, options.auto_save);
      if (!store) return reject_text(*r, store.error());
      resolve_json(*r, registry->add(std::move(*store)));
    });
  }

  void get_store(App& app, const PageArgs& a, Reply& reply) {
    auto file = file_for(app, a);
    if (!file) return reject_text(reply, file.error());
    // Only looks: a file that is not open answers null and is not loaded.
    if (auto rid = registry_->rid_of(*file)) return resolve_json(reply, *rid);
    resolve_json(reply, nullptr);
  }

  template <class Work>
  static void in_task(App& app, std::unique_ptr<Reply> reply, Work work) {
    std::shared_ptr<Reply> r(std::move(reply));
    app.tasks().spawn("store call", [work = std::move(work), r] {
      // work must return a result that tests false on failure and carries a text in error();
      // success answers null.
      if (auto done = work(); !done) return reject_text(*r, done.error());
      resolve_json(*r, nullptr);
    });
  }

  // No reply waits for an automatic save, so its failure goes to the log.
  static void changed(App& app, const std::shared_ptr<KeyValueStore>& store) {
    if (!store->auto_save()) return;
    app.tasks().spawn("store auto-save", [store] {
      if (auto saved = store->save(); !saved) log::error(kTarget, "automatic save failed: " + saved.error());
    });
  }

  std::shared_ptr<StoreRegistry> registry_ = std::make_shared<StoreRegistry>();
};

}  // namespace

std::expected<fs::path, std::string> store_file_path(const fs::path& root, std::string_view page_path) {
  auto refuse = [&](std::string_view why) {
    return std::unexpected("store path \"" + std::string(page_path) + "\" refused: " + std::string(why));
  };
  if (page_path.empty()) return refuse("it is empty");
  if (page_path.find('\0') != std::string_view::npos) return refuse("it holds a NUL character");
  const fs::path p(page_path);
  if (p.is_absolute()) return refuse("it must be relative to the application's data folder");
  // Tested before normalizing, which would turn "a/../b.json" into "b.json" and hide the "..".
  for (const fs::path& part : p)
    if (part == "..") return refuse("it must not contain \"..\"");
  // "./a//b.json" becomes "a/b.json", so different spellings of one path lead to the same open
  // store.
  const fs::path normal = p.lexically_normal();
  // "dir/" and "dir/." end without a file name, and "./" normalizes to ".".
  if (!normal.has_filename() || normal == ".") return refuse("it names a folder");
  return root / normal;
}

std::unique_ptr<PageService> make_store_service() { return std::make_unique<StoreService>(); }

}  // namespace ve::platform
