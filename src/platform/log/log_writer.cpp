/*
 * Holds the process-wide writer and sends each accepted line to its sinks, or to standard error
 * while there is none. open_log_writer checks the name and folder, rotates, builds a complete
 * Writer and only then publishes it in g_writer; close_log_writer takes it out again. write works
 * on its own reference to the Writer, so a line in progress can finish while another thread
 * replaces or closes it. Filtering and formatting happen before spdlog sees the line.
 */
#include "src/platform/log/log_writer.hpp"

#include <atomic>
#include <cstdio>
#include <memory>
#include <system_error>

#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include "src/platform/log/log.hpp"
#include "src/platform/log/log_line.hpp"
#include "src/platform/log/log_rotation.hpp"

namespace ve::log {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kSelf = "vazazovid_urirudav_uri::platform::log_writer";

// Not changed once published: threads read it through a pointer to const without a lock.
struct Writer {
  std::shared_ptr<spdlog::logger> logger;
  std::vector<std::string> error_only_targets;
  // Called by whichever thread is logging, so a custom clock must allow concurrent calls.
  std::function<std::chrono::system_clock::time_point()> clock;
};

std::atomic<std::shared_ptr<const Writer>> g_writer;

std::expected<void, std::string> check_product_name(const std::string& name) {
  // "logs" would make both file sinks open the same file. The explicit length 2 keeps the NUL in
  // the search set, where a plain C string would end before it.
  if (name.empty() || name == "logs" || name.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
    return std::unexpected(fmt::format("unusable product name for the log file: \"{}\"", name));
  return {};
}

std::expected<void, std::string> ensure_folder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Covers a path that exists but is not a folder, in case creation reported no error for it.
  if (!ec && !fs::is_directory(folder, ec)) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) return std::unexpected(fmt::format("cannot create log folder {}: {}", folder.string(), ec.message()));
  return {};
}

// Builds one logger whose sinks all receive the same lines. The file sinks append by default and
// throw spdlog_ex when a file cannot be opened, which open_log_writer catches.
std::shared_ptr<spdlog::logger> make_logger(const LogWriterConfig& config, const std::vector<std::string>& log_names) {
  std::vector<spdlog::sink_ptr> sinks;
  if (config.to_stdout) sinks.push_back(std::make_shared<spdlog::sinks::stdout_sink_mt>());
  for (const std::string& name : log_names)
    sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>((config.folder / (name + ".log")).string()));
  auto logger = std::make_shared<spdlog::logger>("ve", sinks.begin(), sinks.end());
  // Lines arrive fully formatted (each target is per message), so sinks write the payload as is.
  logger->set_formatter(std::make_unique<spdlog::pattern_formatter>("%v", spdlog::pattern_time_type::utc, ""));
  // passes has already filtered, so the logger itself must let everything through.
  logger->set_level(spdlog::level::trace);
  // Every line reaches the disk at once, so a crash loses nothing already logged.
  logger->flush_on(spdlog::level::trace);
  return logger;
}

}  // namespace

void write(Level level, std::string_view target, std::string_view message) {
  const std::shared_ptr<const Writer> w = g_writer.load();
  if (!w) {
    // No configuration exists yet, so the error-only list is empty and Info and above pass for
    // every target.
    if (!passes(level, target, {})) return;
    const std::string line = format_line(std::chrono::system_clock::now(), target, level, message);
    std::fwrite(line.data(), 1, line.size(), stderr);  // one call, so concurrent lines stay whole
    return;
  }
  if (!passes(level, target, w->error_only_targets)) return;
  // The level given to spdlog is a fixed carrier, as the real one is already in the text. Without
  // format arguments, braces in a message are not read as placeholders.
  w->logger->log(spdlog::level::info, format_line(w->clock(), target, level, message));
}

std::expected<void, std::string> open_log_writer(const LogWriterConfig& config) {
  if (auto ok = check_product_name(config.product_name); !ok) return ok;
  if (auto ok = ensure_folder(config.folder); !ok) return ok;

  auto clock = config.clock;
  if (!clock) clock = [] { return std::chrono::system_clock::now(); };
  const std::vector<std::string> log_names{config.product_name, "logs"};
  std::vector<std::string> notes;
  if (config.rotate_at_open) {
    const RotationPolicy policy{config.size_limit, config.keep_rotated};
    // Read once, so both files rotated in this run carry the same stamp.
    const auto now = clock();
    for (const std::string& name : log_names) {
      // Must come before make_logger opens the files, or the sinks would go on writing to the
      // renamed ones.
      auto rotated = rotate_log_file(config.folder, name, policy, now);
      if (!rotated) return std::unexpected(rotated.error());
      notes.insert(notes.end(), rotated->begin(), rotated->end());
    }
  }

  try {
    g_writer.store(std::make_shared<const Writer>(
        Writer{make_logger(config, log_names), config.error_only_targets, std::move(clock)}));
  } catch (const spdlog::spdlog_ex& e) {
    return std::unexpected(fmt::format("cannot open log files in {}: {}", config.folder.string(), e.what()));
  }
  // Notes wait until the new writer is published, so that they land in the new files.
  for (const std::string& note : notes) warn(kSelf, note);
  return {};
}

void close_log_writer() {
  // exchange hands the writer to one caller only, so a second close does nothing. The files close
  // when the last reference goes, which may be a write still running in another thread.
  if (const std::shared_ptr<const Writer> w = g_writer.exchange(nullptr)) w->logger->flush();
}

}  // namespace ve::log
