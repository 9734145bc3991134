// A CUPS server of the test's own: its own ServerRoot in a fresh temporary
// directory, listening on a Unix socket there (no port, so nothing another
// server holds), FileDevice Yes, its printcap (and pid file) in its own
// state directory, and in a private ServerBin a backend "copyjob" that
// copies each job to the file its device URI names. The server ends with the test
// process, even one killed. While the object lives, the CUPS clients of this
// process and the administration commands it runs talk to that server only
// and read no client.conf or lpoptions of the machine or the user.
#pragma once

#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cups/cups.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/test_files.h"

namespace plot_test {

class PrivateCups {
 public:
  PrivateCups() {
    std::string dir = (std::filesystem::temp_directory_path() / "karvo_cups_XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) {
      problem_ = "cannot make a directory in " + std::filesystem::temp_directory_path().string() + "\n";
      return;
    }
    root_ = dir;
    if (Socket().size() >= sizeof(sockaddr_un{}.sun_path)) {
      problem_ = "the socket path " + Socket() + " is too long for a Unix socket (set TMPDIR shorter)\n";
      return;
    }
    // The backend runs as an unprivileged user when the server runs as root:
    // it must reach its program and the folder it writes to, whatever the
    // umask.
    namespace fs = std::filesystem;
    const fs::perms open_dir = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(root_, open_dir);
    for (const char* d : {"conf", "spool", "tmp", "cache", "state", "log", "bin", "bin/backend", "bin/daemon", "out"}) {
      fs::create_directories(root_ / d);
      fs::permissions(root_ / d, open_dir);
    }
    fs::permissions(root_ / "out", fs::perms::all);
    std::filesystem::create_symlink("/usr/lib/cups/daemon/cups-exec", root_ / "bin/daemon/cups-exec");
    const std::string r = root_.string();
    test_files::WriteFile(root_ / "conf/cupsd.conf",
                          "Listen " + Socket() +
                              "\nBrowsing No\nWebInterface No\nDefaultAuthType None\nLogLevel warn\n"
                              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                              "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n");
    test_files::WriteFile(root_ / "conf/cups-files.conf",
                          "ServerRoot " + r + "/conf\nServerBin " + r + "/bin\nRequestRoot " + r +
                              "/spool\nTempDir " + r + "/tmp\nCacheDir " + r + "/cache\nStateDir " + r +
                              "/state\nErrorLog " + r + "/log/error_log\nAccessLog " + r +
                              "/log/access_log\nPageLog " + r +
                              "/log/page_log\nPrintcap " + r +
                              "/state/printcap\nFileDevice Yes\nSandboxing Relaxed\nSystemGroup " + SystemGroup() +
                              "\n");
    test_files::WriteFile(root_ / "bin/backend/copyjob",
                          "#!/bin/sh\n"
                          "if [ $# -eq 0 ]; then echo 'direct copyjob \"Unknown\" \"Copy to a file\"'; exit 0; fi\n"
                          "out=${DEVICE_URI#copyjob:}\n"
                          "if [ $# -ge 6 ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
                          "mv \"$out.part\" \"$out\"\n");
    ::chmod((root_ / "bin/backend/copyjob").c_str(), 0755);

    // The clients: this server, no user or environment default printer, and
    // the client.conf and lpoptions of this server's root (there are none)
    // instead of the machine's.
    saved_home_ = Env("HOME");
    saved_server_root_ = Env("CUPS_SERVERROOT");
    env_set_ = true;
    ::setenv("HOME", r.c_str(), 1);
    ::setenv("CUPS_SERVERROOT", (r + "/conf").c_str(), 1);
    ::unsetenv("PRINTER");
    ::unsetenv("LPDEST");
    cupsSetServer(Socket().c_str());

    const std::string conf = r + "/conf/cupsd.conf", files = r + "/conf/cups-files.conf";
    const char* cupsd = std::filesystem::exists("/usr/sbin/cupsd") ? "/usr/sbin/cupsd" : "cupsd";
    char* argv[] = {const_cast<char*>(cupsd), const_cast<char*>("-f"), const_cast<char*>("-c"),
                    const_cast<char*>(conf.c_str()), const_cast<char*>("-s"), const_cast<char*>(files.c_str()),
                    nullptr};
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      // The server ends when the test process does, however it ends.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(127);
      ::execvp(cupsd, argv);
      ::_exit(127);
    }
    if (pid_ < 0) problem_ = "cannot start cupsd\n";
    // Ready once the socket takes a connection: polled for up to a minute,
    // however loaded the machine, or until the server has ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pid_ > 0 && !started_) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        problem_ = WIFEXITED(status) && WEXITSTATUS(status) == 127
                       ? std::string("cupsd cannot be run (tools/deps.sh installs it)\n")
                       : "cupsd ended at its start (" +
                             (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                                : "signal " + std::to_string(WTERMSIG(status))) +
                             ")\n";
        break;
      }
      started_ = Connects();
      if (started_) break;
      if (std::chrono::steady_clock::now() > deadline) {
        problem_ = "cupsd takes no connection on " + Socket() + " within a minute\n";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }

  ~PrivateCups() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (env_set_) {
      cupsSetServer(nullptr);
      Restore("HOME", saved_home_);
      Restore("CUPS_SERVERROOT", saved_server_root_);
    }
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  bool Started() const { return started_; }
  std::string Socket() const { return (root_ / "sock").string(); }
  // Why the server did not start, if it did not, and the server's error log.
  std::string Log() const { return problem_ + (root_.empty() ? "" : test_files::ReadFile(root_ / "log/error_log")); }

  // An administration command (lpadmin, cupsdisable, ...) against this server.
  bool Admin(const std::string& command) const {
    const std::string line = "CUPS_SERVER='" + Socket() + "' PATH=/usr/sbin:/usr/bin:/sbin:/bin " + command +
                             " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
  }

  // A queue whose jobs land in JobFile(name).
  bool AddQueue(const std::string& name) const {
    return Admin("lpadmin -p " + name + " -E -v copyjob:" + JobFile(name) + " -m raw");
  }
  std::string JobFile(const std::string& name) const { return (root_ / "out" / (name + ".job")).string(); }

  // The job that reached the queue's file (polled for up to a minute, however
  // loaded the machine; "" if none came).
  std::string WaitForJob(const std::string& name) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(JobFile(name))) {
      if (std::chrono::steady_clock::now() > deadline) return {};
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return test_files::ReadFile(JobFile(name));
  }

 private:
  static std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
  }
  // The administrators of the server: the group of this process, whose user
  // the server knows by its socket's peer credentials (root or not).
  static std::string SystemGroup() {
    const group* g = ::getgrgid(::getegid());
    return g != nullptr ? g->gr_name : "root";
  }
  static void Restore(const char* name, const std::string& value) {
    if (value.empty()) {
      ::unsetenv(name);
    } else {
      ::setenv(name, value.c_str(), 1);
    }
  }

  bool Connects() const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    Socket().copy(addr.sun_path, sizeof addr.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
  }

  std::filesystem::path root_;
  std::string saved_home_;
  std::string saved_server_root_;
  std::string problem_;
  bool env_set_ = false;
  pid_t pid_ = -1;
  bool started_ = false;
};

}  // namespace plot_test
