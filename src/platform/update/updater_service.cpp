/*
 * Serves the page's commands to look for an update, download it and install it. A check fetches
 * the manifest and, for a newer version, stores an Offer under a new id; the page passes that id
 * back, so a check must come first. A download goes to a temporary name, is verified and renamed,
 * and its path is recorded in the offer; install needs that path and verifies the file again. The
 * work runs in spawned tasks: m_ guards the offer table, and each offer's own mutex its changing
 * fields.
 */
#include "src/platform/update/updater_service.hpp"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <optional>

#include "config/app_config.hpp"
#include "src/platform/log/log.hpp"
#include "src/platform/net/http_client.hpp"
#include "src/platform/page_services/event_service.hpp"
#include "src/platform/page_services/page_call.hpp"
#include "src/platform/update/minisign.hpp"
#include "src/platform/update/package_download.hpp"
#include "src/platform/update/update_manifest.hpp"

namespace ve::platform {
namespace {

constexpr std::string_view kTarget = "vazazovid_urirudav_uri::updater";

using nlohmann::ordered_json;
using Result = std::expected<void, std::string>;

// Shared by the table and the tasks working on it. `update` is filled before the offer enters the
// table and not changed after, so it is read without the mutex; `busy` and `package` need it.
struct Offer {
  UpdateOffer update;
  std::mutex m;
  bool busy = false;                             // a download or install is under way
  std::optional<std::filesystem::path> package;  // downloaded and verified
};

// Compares numbers, so 1.0.10 is newer than 1.0.9 although it sorts before it as text. An equal
// version, or one that cannot be parsed, is not newer.
bool newer(std::string_view offered, std::string_view current) {
  auto a = config::parse_semantic_version(offered);
  auto b = config::parse_semantic_version(current);
  if (!a || !b) return false;
  return std::tie(a->major, a->minor, a->patch) > std::tie(b->major, b->minor, b->patch);
}

Result make_private_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  // No error when the directory exists already; the chmod below then narrows its permissions too.
  std::filesystem::create_directories(dir, ec);
  if (ec) return std::unexpected("cannot create " + dir.string() + ": " + ec.message());
  // Only this user may put a file where the installer will look.
  if (chmod(dir.c_str(), 0700) != 0) return std::unexpected("cannot make " + dir.string() + " private");
  return {};
}

void remove_quietly(const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}

class UpdaterService : public PageService {
 public:
  UpdaterService(UpdaterConfig config, InstallStep install)
      : config_(std::move(config)), install_(std::move(install)) {}

  std::string_view name() const override { return "updater"; }
  std::expected<ServiceStart, std::string> initialize(App&) override { return ServiceStart::Continue; }

  void call(App& app, std::string_view command, const nlohmann::json& args, std::unique_ptr<Reply> reply) override {
    // Shared ownership keeps the lambdas copyable and lets the same reply serve both the early
    // rejections and the task.
    auto shared_reply = std::shared_ptr<Reply>(std::move(reply));
    if (command == "check") {
      app.tasks().spawn("update check", [this, shared_reply] { answer(*shared_reply, check()); });
      return;
    }
    const PageArgs a(command, args);
    auto rid = a.u32("rid");
    if (!rid) return reject_text(*shared_reply, rid.error());
    auto offer = find(*rid);
    if (!offer) return reject_text(*shared_reply, "no update with id " + std::to_string(*rid));
    std::string channel;
    const bool downloads = command == "download" || command == "download_and_install";
    if (downloads) {
      auto named = a.text("channel");
      if (!named) return reject_text(*shared_reply, named.error());
      if (!is_event_name(*named)) return reject_text(*shared_reply, "invalid channel name: " + *named);
      channel = std::move(*named);
    } else if (command != "install") {
      return reject_text(*shared_reply, "updater command " + std::string(command) + " is not supported");
    }
    const bool installs = command != "download";
    AppHandle handle = app.handle();
    // Download and install each run only if what came before succeeded: "download_and_install"
    // sets both flags, "install" alone skips the download. `this` is a plain pointer, so the
    // service must outlive its tasks.
    app.tasks().spawn("update", [this, handle, offer, channel, downloads, installs, shared_reply] {
      Result done = claim(*offer);
      if (done && downloads) done = download(*handle, *offer, channel);
      if (done && installs) done = install(*offer);
      release(*offer);
      if (!done) {
        log::error(kTarget, done.error());
        return reject_text(*shared_reply, done.error());
      }
      // The reply goes out before the exit is queued; in the other order the program could end
      // with the page unanswered.
      resolve_json(*shared_reply, nullptr);
      if (installs) handle->run_on_ui([handle] { handle->exit(0); });
    });
  }

 private:
  static void answer(Reply& reply, const std::expected<ordered_json, std::string>& outcome) {
    if (!outcome) {
      log::error(kTarget, outcome.error());
      return reject_text(reply, outcome.error());
    }
    resolve_json(reply, *outcome);
  }

  // Returns a share of the offer, so m_ is held for the lookup only and not during a download.
  std::shared_ptr<Offer> find(std::uint32_t rid) {
    std::lock_guard lock(m_);
    auto it = offers_.find(rid);
    return it == offers_.end() ? nullptr : it->second;
  }

  static Result claim(Offer& offer) {
    std::lock_guard lock(offer.m);
    if (offer.busy) return std::unexpected(std::string("This update is already being downloaded or installed."));
    offer.busy = true;
    return {};
  }
  static void release(Offer& offer) {
    std::lock_guard lock(offer.m);
    offer.busy = false;
  }

  // Decoded anew on each use; check() calls it before any request, so an unusable key shows up at
  // once rather than after a download.
  std::expected<MinisignKey, std::string> key() const {
    auto key = decode_minisign_key(config_.pubkey);
    if (!key) return std::unexpected("The update key built into this program is unusable: " + key.error());
    return key;
  }

  // JSON null is the answer for "no update": no key in this build, status 204, no package for this
  // platform, or a version that is not newer. Transfer and format problems are errors instead.
  std::expected<ordered_json, std::string> check() {
    if (config_.pubkey.empty()) {
      log::info(kTarget, "updates are off: this build has no update key");
      return nullptr;
    }
    if (auto k = key(); !k) return std::unexpected(k.error());
    if (!config_.endpoint.starts_with("https://"))
      return std::unexpected("The update address is not an https address: " + config_.endpoint);

    HttpRequest request{.url = config_.endpoint, .total_timeout = std::chrono::seconds(30)};
    std::string body;
    bool too_large = false;
    request.body_sink = [&](long, const HttpHeaders&, std::string_view piece) {
      // The assignment sets the flag and the negation returns false, which refuses the piece.
      // Testing before the append keeps `body` within the limit.
      if (body.size() + piece.size() > kManifestSizeLimit) return !(too_large = true);
      body.append(piece);
      return true;
    };
    auto response = perform_http_request(request);
    // Tested before `response`, so the page is told the real cause even if the stopped transfer
    // counts as failed.
    if (too_large) return std::unexpected(std::string("The update information from the server is too large."));
    if (!response) return std::unexpected("Could not reach the update server: " + response.error().text());
    if (response->status == 204) return nullptr;
    if (response->status != 200) return std::unexpected(server_status_refusal(response->status));
    auto offer = parse_update_manifest(body, config_.platform);
    if (!offer) return std::unexpected("The update information from the server is invalid: " + offer.error());
    if (!*offer || !newer((*offer)->version, config_.current_version)) return nullptr;

    auto kept = std::make_shared<Offer>();
    kept->update = std::move(**offer);
    std::uint32_t rid;
    {
      std::lock_guard lock(m_);
      rid = next_rid_++;
      // Each check that finds a newer version stores an offer of its own, which stays for the life
      // of the service, so ids given out earlier keep working.
      offers_.emplace(rid, kept);
    }
    log::info(kTarget, "version " + kept->update.version + " is available (running " + config_.current_version + ")");
    return ordered_json{{"rid", rid},
                        {"currentVersion", config_.current_version},
                        {"version", kept->update.version},
                        {"date", kept->update.pub_date},
                        {"body", kept->update.notes}};
  }

  // The package is genuine and was signed for the version it is offered as.
  static Result verify_package(const MinisignKey& key, const Offer& offer, const std::filesystem::path& package) {
    // The order matters: the version may be read from the comment only once the comment's
    // signature has been verified.
    auto comment = verify_minisign(key, offer.update.signature_file, package);
    if (!comment) return std::unexpected(comment.error());
    return check_signed_version(*comment, offer.update.version);
  }

  std::filesystem::path package_path(const Offer& offer) const {
    return config_.download_dir / (std::string(config::package_name) + "_" + offer.update.version + ".deb");
  }

  Result download(App& app, Offer& offer, const std::string& channel) {
    auto k = key();
    if (!k) return std::unexpected(k.error());
    if (auto dir = make_private_dir(config_.download_dir); !dir)
      return std::unexpected("Could not store the update: " + dir.error());
    const auto final_path = package_path(offer);
    auto part = final_path;
    // += extends the file name, "x.deb" to "x.deb.part", where / would add a path level. Both
    // names lie in one directory, so the rename below can replace the final file in one step.
    part += ".part";
    auto fetched = download_package({
        .url = offer.update.url,
        .file = part,
        .size_limit = config_.package_size_limit,
        .started =
            [&](std::optional<std::uint64_t> length) {
              ordered_json data = ordered_json::object();
              if (length) data["contentLength"] = *length;
              app.emit(channel, ordered_json{{"event", "Started"}, {"data", data}});
            },
        .progress =
            [&](std::size_t bytes) {
              app.emit(channel, ordered_json{{"event", "Progress"}, {"data", {{"chunkLength", bytes}}}});
            },
    });
    // No cleanup here, because download_package removes its file when the transfer fails; after
    // this point that is the job of `fail`.
    if (!fetched) return fetched;
    auto fail = [&](std::string message) -> Result {
      remove_quietly(part);
      return std::unexpected(std::move(message));
    };

    if (auto verified = verify_package(*k, offer, part); !verified)
      return fail("The downloaded update was refused and deleted: " + verified.error() + ".");
    std::error_code ec;
    // Renamed only after verification, and recorded only after the rename: a path in
    // `offer.package` stands for a complete download that passed its checks.
    std::filesystem::rename(part, final_path, ec);
    if (ec) return fail("Could not store the update: " + ec.message());
    {
      std::lock_guard lock(offer.m);
      offer.package = final_path;
    }
    log::info(kTarget, "version " + offer.update.version + " downloaded and verified: " + final_path.string());
    app.emit(channel, ordered_json{{"event", "Finished"}});
    return {};
  }

  Result install(Offer& offer) {
    std::optional<std::filesystem::path> package;
    {
      std::lock_guard lock(offer.m);
      package = offer.package;
    }
    if (!package) return std::unexpected(std::string("The update has not been downloaded yet."));
    auto k = key();
    if (!k) return std::unexpected(k.error());
    // The file sat on disk since its download: check it again right before it is handed on.
    if (auto verified = verify_package(*k, offer, *package); !verified) {
      // Forgetting the path along with deleting the file makes a later install ask for a download
      // instead of failing on a missing file.
      remove_quietly(*package);
      std::lock_guard lock(offer.m);
      offer.package.reset();
      return std::unexpected("The downloaded update was refused and deleted: " + verified.error() + ".");
    }
    // Success here is what lets call() end the program. On an error the package and its path stay,
    // so install can be tried again without a new download.
    if (auto installed = install_(*package); !installed)
      return std::unexpected("The update could not be installed: " + installed.error());
    log::info(kTarget, "version " + offer.update.version + " handed to the installer; the program ends");
    return {};
  }

  UpdaterConfig config_;
  InstallStep install_;
  std::mutex m_;
  std::uint32_t next_rid_ = 1;
  std::map<std::uint32_t, std::shared_ptr<Offer>> offers_;
};

}  // namespace

std::unique_ptr<PageService> make_updater_service(UpdaterConfig config, InstallStep install) {
  return std::make_unique<UpdaterService>(std::move(config), std::move(install));
}

}  // namespace ve::platform
