#include "src/prime_rx/export_line.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "src/prime_rx/csv_writer.hpp"
#include "src/prime_rx/poll_log.hpp"
#include "src/settings/debug_text.hpp"

namespace ve::prime_rx {
namespace {

std::string os_error(int err) { return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")"; }

std::string write_failure(int err) { return "Failed to write to export.csv: " + os_error(err); }

// The whole line at the end of the file, or the file as it was.
std::expected<off_t, std::string> append_all(int fd, std::string_view line) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::unexpected(write_failure(errno));
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      if (done > 0) (void)::ftruncate(fd, st.st_size);
      return std::unexpected(write_failure(err));
    }
    done += static_cast<std::size_t>(n);
  }
  return st.st_size;
}

}  // namespace

void ExportedLine::take_back() const {
  const int fd = ::open(file_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size == after_) (void)::ftruncate(fd, before_);
  ::close(fd);
}

std::string export_line(std::string_view order_id, std::string_view tracking_number, std::string_view date) {
  const std::string_view fields[] = {order_id, tracking_number, date};
  std::string line;
  append_csv_record(line, fields);
  return line;
}

std::expected<ExportedLine, std::string> append_export_line(const std::filesystem::path& folder,
                                                            std::string_view order_id, std::string_view tracking_number,
                                                            std::string_view date, bool verbose) {
  if (folder.empty()) return std::unexpected(std::string("export path not configured"));
  // Quoting keeps a comma in its field, but a line break would still split the
  // line, and the pharmacy system reads one order per line.
  const std::pair<std::string_view, std::string_view> fields[] = {
      {"order id", order_id}, {"tracking number", tracking_number}, {"delivery date", date}};
  for (const auto& [name, value] : fields)
    if (value.find_first_of("\r\n") != std::string_view::npos)
      return std::unexpected("Failed to write to export.csv: the " + std::string(name) + " holds a line break");
  const PollLog log(verbose);
  const auto file = folder / "export.csv";
  log.info("Filepath for Export: " + settings::debug_quoted(file.string()));
  const std::string line = export_line(order_id, tracking_number, date);
  log.info("Writing the following data: " + line);

  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected("Failed to open export.csv: " + os_error(errno));
  auto before = append_all(fd, line);
  // A failing close can mean the bytes never reached the file.
  if (::close(fd) != 0 && before) {
    const int err = errno;
    ExportedLine(file, *before, *before + static_cast<off_t>(line.size())).take_back();
    return std::unexpected(write_failure(err));
  }
  if (!before) return std::unexpected(std::move(before.error()));
  return ExportedLine(file, *before, *before + static_cast<off_t>(line.size()));
}

}  // namespace ve::prime_rx
