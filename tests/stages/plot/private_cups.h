// A CUPS server of the test's own: its own ServerRoot in a temporary
// directory, listening on a Unix socket there, FileDevice Yes, and in a
// private ServerBin a backend "copyjob" that copies each job to the file its
// device URI names. While the object lives, the CUPS clients of this process
// and the administration commands it runs talk to that server only.
#pragma once

#include <signal.h>
#include <spawn.h>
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

extern char** environ;

namespace plot_test {

class PrivateCups {
 public:
  PrivateCups() {
    static int counter = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("karvo_cups_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(root_);
    for (const char* d : {"conf", "spool", "tmp", "cache", "state", "log", "bin/backend", "bin/daemon", "out"})
      std::filesystem::create_directories(root_ / d);
    // The backend runs as an unprivileged user when the server runs as root.
    std::filesystem::permissions(root_ / "out", std::filesystem::perms::all);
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
                              "/log/page_log\nFileDevice Yes\nSandboxing Relaxed\nSystemGroup root\n");
    test_files::WriteFile(root_ / "bin/backend/copyjob",
                          "#!/bin/sh\n"
                          "if [ $# -eq 0 ]; then echo 'direct copyjob \"Unknown\" \"Copy to a file\"'; exit 0; fi\n"
                          "out=${DEVICE_URI#copyjob:}\n"
                          "if [ $# -ge 6 ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
                          "mv \"$out.part\" \"$out\"\n");
    ::chmod((root_ / "bin/backend/copyjob").c_str(), 0755);

    // The clients: this server, no user or environment default printer.
    saved_home_ = Env("HOME");
    ::setenv("HOME", r.c_str(), 1);
    ::unsetenv("PRINTER");
    ::unsetenv("LPDEST");
    cupsSetServer(Socket().c_str());

    const std::string conf = r + "/conf/cupsd.conf", files = r + "/conf/cups-files.conf";
    const char* cupsd = std::filesystem::exists("/usr/sbin/cupsd") ? "/usr/sbin/cupsd" : "cupsd";
    char* argv[] = {const_cast<char*>(cupsd), const_cast<char*>("-f"), const_cast<char*>("-c"),
                    const_cast<char*>(conf.c_str()), const_cast<char*>("-s"), const_cast<char*>(files.c_str()),
                    nullptr};
    if (posix_spawnp(&pid_, cupsd, nullptr, nullptr, argv, environ) != 0) pid_ = -1;
    // Ready once the socket takes a connection (within 10 s, or never).
    for (int i = 0; pid_ > 0 && i < 400 && !started_; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      started_ = Connects();
      if (!started_) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }

  ~PrivateCups() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    cupsSetServer(nullptr);
    if (saved_home_.empty()) {
      ::unsetenv("HOME");
    } else {
      ::setenv("HOME", saved_home_.c_str(), 1);
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  bool Started() const { return started_; }
  std::string Socket() const { return (root_ / "sock").string(); }
  std::string Log() const { return test_files::ReadFile(root_ / "log/error_log"); }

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

  // The job that reached the queue's file (waits up to 10 s; "" if none came).
  std::string WaitForJob(const std::string& name) const {
    for (int i = 0; i < 400; ++i) {
      if (std::filesystem::exists(JobFile(name))) return test_files::ReadFile(JobFile(name));
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return {};
  }

 private:
  static std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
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
  pid_t pid_ = -1;
  bool started_ = false;
};

}  // namespace plot_test
