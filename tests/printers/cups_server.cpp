/*
 * Runs a private cupsd out of a temporary folder and talks to it through the CUPS client library
 * and command line tools. Starting lays out the folders, writes the configuration, forks the
 * daemon and waits for its socket to answer; only then does CUPS_SERVER point there, so library
 * calls and forked tools reach this server. Queues print to files in the folder, which are read
 * back along with the spool. The variable belongs to the whole process, so servers that overlap
 * must be destroyed in reverse order of starting.
 */
#include "tests/printers/cups_server.hpp"

#include <cups/cups.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/startup_wait.hpp"

namespace ve::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPdfDriver = "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd";

// Forks `argv` with its output appended to `log`; the child dies with this process.
pid_t spawn(const std::vector<std::string>& argv, const std::string& log) {
  // Built before the fork, so the child has nothing to allocate. The pointers borrow from `argv`,
  // and execvp wants them null-terminated.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A parent that died before prctl took effect would send no signal; the child then has another
  // parent and leaves here.
  if (getppid() != parent) _exit(127);
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  const int in = ::open("/dev/null", O_RDONLY);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  execvp(args[0], args.data());
  // Reached only when execvp fails. _exit skips the exit handlers and buffered output copied from
  // the parent, and tool() sees the 127 as a failure.
  _exit(127);
}

bool answers(const std::string& socket) {
  // A host that begins with a slash is a domain socket path. The 200 ms limit keeps one try short,
  // as startup asks repeatedly.
  http_t* http = httpConnect2(socket.c_str(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 200, nullptr);
  if (!http) return false;
  httpClose(http);
  return true;
}

// cupsd's own files; the folder is the server root, spool, cache and state in one.
void write_config(const std::string& root, const std::string& socket) {
  std::ofstream(root + "/etc/cups-files.conf") << "ServerRoot " << root << "/etc\n"
                                               << "RequestRoot " << root << "/spool\n"
                                               << "TempDir " << root << "/spool/tmp\n"
                                               << "CacheDir " << root << "/cache\n"
                                               << "StateDir " << root << "/state\n"
                                               << "ErrorLog " << root << "/log/error_log\n"
                                               << "AccessLog " << root << "/log/access_log\n"
                                               << "PageLog " << root << "/log/page_log\n"
                                               << "FileDevice Yes\nSystemGroup root\nUser lp\nGroup lp\n";
  // Kept job files are what document() reads, and kept history is what lets jobs() list finished
  // jobs. No login is asked for, so lpadmin runs unattended.
  std::ofstream(root + "/etc/cupsd.conf") << "LogLevel debug\nListen " << socket << "\n"
                                          << "Browsing No\nWebInterface No\nDefaultAuthType None\n"
                                          << "PreserveJobFiles Yes\nPreserveJobHistory Yes\n"
                                          << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                          << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                          << "</Policy>\n";
}

}  // namespace

bool CupsServer::can_start() { return geteuid() == 0; }

std::expected<std::unique_ptr<CupsServer>, std::string> CupsServer::start() {
  if (!can_start()) return std::unexpected(std::string("cupsd needs root"));
  std::unique_ptr<CupsServer> s(new CupsServer);
  s->root_ = s->folder_.path().string();
  s->socket_ = s->root_ + "/cups.sock";
  s->log_path_ = s->root_ + "/log/tools.log";
  const fs::path root = s->folder_.path();
  for (const char* dir : {"etc/ppd", "spool/tmp", "cache", "state", "log", "out"}) fs::create_directories(root / dir);
  // Filters run as lp: they must reach the spool and write the printers' files.
  const group* lp = getgrnam("lp");
  if (!lp) return std::unexpected(std::string("there is no group lp; is cups installed?"));
  chmod(root.c_str(), 0755);
  // Modes are set with chmod because the umask would trim them at creation. Group lp may pass
  // through spool without listing it and may write in cache; the sticky bit on the two open
  // folders lets users create files but not remove one another's.
  for (const char* dir : {"spool", "cache"}) chown((root / dir).c_str(), 0, lp->gr_gid);
  chmod((root / "spool").c_str(), 0710);
  chmod((root / "cache").c_str(), 0770);
  chmod((root / "spool/tmp").c_str(), 01777);
  chmod((root / "out").c_str(), 01777);
  write_config(s->root_, s->socket_);

  // With -f cupsd stays in the foreground, so this pid is the daemon's own and the destructor can
  // stop it.
  s->pid_ = spawn({"cupsd", "-f", "-c", s->root_ + "/etc/cupsd.conf", "-s", s->root_ + "/etc/cups-files.conf"},
                  s->root_ + "/log/cupsd.out");
  const Startup startup = wait_for_startup(s->pid_, [&] { return answers(s->socket_); });
  // The message joins what cupsd printed with what it logged, since it can fail before its error
  // log is open.
  if (!startup.up)
    return std::unexpected(
        startup_failure("cupsd", startup, read_text(root / "log/cupsd.out") + read_text(root / "log/error_log")));
  // Left empty when the variable is unset, so the destructor can tell "unset it" from "set it
  // back".
  if (const char* previous = std::getenv("CUPS_SERVER")) s->previous_server_ = previous;
  setenv("CUPS_SERVER", s->socket_.c_str(), 1);
  cupsSetServer(nullptr);  // the client library reads CUPS_SERVER again
  return s;
}

CupsServer::~CupsServer() {
  if (previous_server_) {
    setenv("CUPS_SERVER", previous_server_->c_str(), 1);
  } else {
    unsetenv("CUPS_SERVER");
  }
  cupsSetServer(nullptr);
  // Still -1 if no daemon was forked, and kill(-1) would signal every process it may reach.
  // Waiting after SIGTERM reaps the daemon before folder_, a member, is destroyed.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::expected<void, std::string> CupsServer::add_queue(const std::string& name) { return add_queue(name, kPdfDriver); }

std::expected<void, std::string> CupsServer::add_queue(const std::string& name, const std::string& driver,
                                                       const std::vector<std::string>& options) {
  // After -p, -E enables the queue and lets it accept jobs; before it, the same flag would ask for
  // encryption. The file name must match the one output() reads.
  std::vector<std::string> argv{"lpadmin", "-p", name, "-E", "-v", "file://" + root_ + "/out/" + name + ".pdf"};
  if (!driver.empty()) argv.insert(argv.end(), {"-m", driver});
  for (const auto& option : options) argv.insert(argv.end(), {"-o", option});
  return tool(argv);
}

std::expected<void, std::string> CupsServer::add_label_queue(const std::string& name) {
  const fs::path ppd = fs::path(root_) / "etc" / (name + ".ppd");
  // Turns the driver's name into its file: "lsb/usr" is dropped, leaving
  // cupsfilters/Generic-PDF_Printer-PDF.ppd under /usr/share/ppd.
  std::string text = read_text(fs::path("/usr/share/ppd") / fs::path(kPdfDriver).lexically_relative("lsb/usr"));
  if (text.empty()) return std::unexpected(std::string("the Generic PDF driver is not installed"));
  // Beside each Letter entry a 4 x 6 one, and every default pointing at it.
  auto insert_after = [&](const std::string& key, const std::string& line) {
    // The leading newline ties the key to a line start. Searching again from at + 1 finds the end
    // of that same line, so the new entry goes right below it; without a Letter entry the text
    // stays as it is.
    const auto at = text.find("\n" + key + " Letter/");
    if (at != std::string::npos) text.insert(text.find('\n', at + 1) + 1, line + "\n");
  };
  // Sizes are in points, 72 to the inch: 4 x 72 = 288 and 6 x 72 = 432. The imageable area below
  // covers the full sheet, hence no borders.
  insert_after("*PageSize", "*PageSize w288h432/4 x 6 in: \"\"");
  insert_after("*PageRegion", "*PageRegion w288h432/4 x 6 in: \"\"");
  insert_after("*ImageableArea", "*ImageableArea w288h432/4 x 6 in: \"0 0 288 432\"");
  insert_after("*PaperDimension", "*PaperDimension w288h432/4 x 6 in: \"288 432\"");
  for (const char* key :
       {"*DefaultPageSize: ", "*DefaultPageRegion: ", "*DefaultImageableArea: ", "*DefaultPaperDimension: "}) {
    const auto at = text.find(key);
    if (at == std::string::npos) continue;
    const auto value = at + std::string(key).size();
    // Replaces the rest of the line after the key: "*DefaultPageSize: Letter" becomes
    // "*DefaultPageSize: w288h432".
    text.replace(value, text.find('\n', value) - value, "w288h432");
  }
  std::ofstream(ppd) << text;
  return tool({"lpadmin", "-p", name, "-E", "-v", "file://" + root_ + "/out/" + name + ".pdf", "-P", ppd.string()});
}

std::string CupsServer::output(const std::string& queue) const {
  return read_text(folder_.path() / "out" / (queue + ".pdf"));
}

std::expected<void, std::string> CupsServer::tool(const std::vector<std::string>& argv) {
  int status = 0;
  const pid_t pid = spawn(argv, log_path_);
  // A tool that could not be run exits with 127 and fails here too. The log is shared, so the
  // message also holds the output of earlier tools.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::unexpected(argv[0] + " failed: " + read_text(log_path_));
  return {};
}

std::vector<CupsServer::Job> CupsServer::jobs(const std::string& queue) const {
  cups_job_t* list = nullptr;
  // The 0 asks for the jobs of all users. A failed query gives -1, so the loop adds nothing and
  // the list is empty.
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  std::vector<Job> jobs;
  for (int i = 0; i < count; ++i) jobs.push_back({list[i].id, list[i].title ? list[i].title : "", list[i].state});
  cupsFreeJobs(count, list);
  // Job ids rise as jobs are created, so order by id is order of age.
  std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.id < b.id; });
  return jobs;
}

bool CupsServer::wait_until_idle(const std::string& queue) const {
  // A steady clock, so a change of the system time cannot stretch or cut the wait. A queue without
  // jobs counts as idle at once, so submit the job first; held or stopped jobs do not count as
  // busy.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    bool busy = false;
    for (const auto& job : jobs(queue))
      busy = busy || job.state == IPP_JSTATE_PENDING || job.state == IPP_JSTATE_PROCESSING;
    if (!busy) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

std::string CupsServer::document(int job_id) const {
  char name[32];
  // cupsd names spooled documents by job and document number: job 7 gives d00007-001, its first
  // document.
  std::snprintf(name, sizeof name, "d%05d-001", job_id);
  return read_text(folder_.path() / "spool" / name);
}

std::optional<std::string> CupsServer::job_keyword(int job_id, const char* name) const {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const std::string uri = "ipp://localhost/jobs/" + std::to_string(job_id);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
  // cupsDoRequest frees the request, so only the response is deleted here. With no response, or an
  // attribute that is not a keyword, nothing is found and the result stays empty.
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  std::optional<std::string> value;
  if (ipp_attribute_t* attr = ippFindAttribute(response, name, IPP_TAG_KEYWORD)) value = ippGetString(attr, 0, nullptr);
  ippDelete(response);
  return value;
}

}  // namespace ve::testing
