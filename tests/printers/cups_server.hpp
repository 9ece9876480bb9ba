// A CUPS server of the test's own: cupsd on a socket in a temporary folder, with
// PDF queues whose printers write files there, made this process's CUPS server.
#pragma once
#include <sys/types.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/files.hpp"

namespace ve::testing {

class CupsServer {
 public:
  // cupsd runs its filters as the user lp, so only root can start one.
  static bool can_start();
  static std::expected<std::unique_ptr<CupsServer>, std::string> start();
  ~CupsServer();

  // A queue for PDF printing through the cups-filters Generic PDF driver, on its
  // default paper, US Letter.
  std::expected<void, std::string> add_queue(const std::string& name);
  // A queue on one of the drivers CUPS ships ("drv:///sample.drv/zebra.ppd"), with
  // lpadmin options ("PageSize=A4"); with no driver, a raw queue.
  std::expected<void, std::string> add_queue(const std::string& name, const std::string& driver,
                                             const std::vector<std::string>& options = {});
  // The same driver with 4 x 6 inch labels as its default (and only borderless) paper.
  std::expected<void, std::string> add_label_queue(const std::string& name);
  // What the queue's device wrote: the output of its last job.
  std::string output(const std::string& queue) const;
  // Runs a CUPS client tool (lpadmin, cupsreject, cupsdisable, …) against this
  // server; its output goes to the server's log.
  std::expected<void, std::string> tool(const std::vector<std::string>& argv);

  struct Job {
    int id = 0;
    std::string title;
    int state = 0;  // ipp_jstate_t
  };
  // Every job of the queue, finished or not, oldest first.
  std::vector<Job> jobs(const std::string& queue) const;
  // Waits (bounded) until no job of the queue is pending or processing.
  bool wait_until_idle(const std::string& queue) const;
  // The document of a job as the server received it.
  std::string document(int job_id) const;
  // A keyword attribute of a job ("print-scaling"), when it has one.
  std::optional<std::string> job_keyword(int job_id, const char* name) const;

  const std::string& log() const { return log_path_; }

 private:
  CupsServer() = default;
  TempFolder folder_;
  std::string root_, socket_, log_path_;
  std::optional<std::string> previous_server_;
  pid_t pid_ = -1;
};

}  // namespace ve::testing
