// Files on a POSIX host: program paths resolved without regard to letter case,
// whole-file reads, atomic writes and the writability probe.
#include "platform/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

namespace fileio {
namespace {

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The directory part of a host path, "." when it has none.
std::string HostParent(const std::string& host) {
  size_t slash = host.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return host.substr(0, slash);
}

std::string HostBase(const std::string& host) {
  size_t slash = host.find_last_of('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

// A name no other writer of this process or another one picks: the process
// id, a counter and a random number.
std::string UniqueName(const std::string& stem) {
  static std::atomic<unsigned long> counter{0};
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  unsigned long n = counter.fetch_add(1);
  char buf[96];
  std::snprintf(buf, sizeof buf, ".%.40s.%ld.%lu.%08llx", stem.c_str(), static_cast<long>(getpid()), n,
                static_cast<unsigned long long>(rng() & 0xffffffffULL));
  return buf;
}

// Creates a new file exclusively under a unique name in dir; answers the fd
// (or -1 with errno set) and the host path in `path`.
int CreateUnique(const std::string& dir, const std::string& stem, std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = (dir == "/" ? std::string("/") : dir + "/") + UniqueName(stem);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The system's reason for the failure in errno ("No space left on device").
void SetError(std::string* error) {
  if (error) *error = std::strerror(errno);
}

// Gives the unnamed file of fd the name `path`.
bool LinkUnnamed(int fd, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;
  // No /proc: the direct form (which needs more privileges).
  return ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
}

// Opens a plain file for reading; -1 for anything else. The open never
// waits (a pipe without a writer would block it for good) and the type is
// checked on what was opened, so a pipe, a device (a link to /dev/zero reads
// without end) or a directory is refused even when it replaces a file between
// a check and the read.
int OpenPlainFile(const std::string& program_path) {
  if (program_path.empty()) return -1;
  const int fd = ::open(Resolve(program_path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Follows a chain of symbolic links at the last component of a host path to
// the name it ends at, which need not exist (a dangling link). A relative link
// is taken from the directory of the link. False with errno ELOOP for a chain
// that does not end.
bool FollowLinks(std::string& host) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat lst;
    if (::lstat(host.c_str(), &lst) != 0 || !S_ISLNK(lst.st_mode)) return true;
    char buf[PATH_MAX];
    const ssize_t len = ::readlink(host.c_str(), buf, sizeof buf);
    if (len < 0) return false;
    if (len == 0 || static_cast<size_t>(len) == sizeof buf) {
      errno = len == 0 ? ENOENT : ENAMETOOLONG;
      return false;
    }
    const std::string to(buf, static_cast<size_t>(len));
    host = to[0] == '/' ? to : HostParent(host) + "/" + to;
  }
  errno = ELOOP;
  return false;
}

}  // namespace

namespace detail {
bool UnnamedTemporaries = true;
}  // namespace detail

std::string ToSlashes(const std::string& program_path) {
  std::string s = program_path;
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

std::string Resolve(const std::string& program_path) {
  std::string path = ToSlashes(program_path);
  if (path.empty()) return path;
  const bool absolute = path[0] == '/';
  const bool trailing = path.size() > 1 && path.back() == '/';

  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }

  std::string host = absolute ? "/" : "";
  bool matching = true;  // the prefix so far exists, so its entries can be searched
  for (const std::string& part : parts) {
    std::string dir = host.empty() ? "." : host;
    std::string chosen = part;
    if (matching && part != "." && part != "..") {
      std::string exact = (host.empty() || host == "/") ? host + part : host + "/" + part;
      struct stat st;
      if (::lstat(exact.c_str(), &st) != 0) {
        // No entry of exactly this spelling: take one that differs only in
        // letter case (the first in byte order, so the choice is stable).
        std::string best;
        bool found = false;
        if (DIR* d = ::opendir(dir.c_str())) {
          while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (EqualNoCase(name, part) && (!found || name < best)) {
              best = name;
              found = true;
            }
          }
          ::closedir(d);
        }
        if (found) {
          chosen = best;
        } else {
          matching = false;
        }
      }
    }
    if (!host.empty() && host != "/") host += "/";
    host += chosen;
  }
  if (host.empty()) host = ".";
  if (trailing && host != "/") host += "/";
  return host;
}

Kind Probe(const std::string& program_path) {
  if (program_path.empty()) return Kind::kMissing;
  struct stat st;
  if (::stat(Resolve(program_path).c_str(), &st) != 0) {
    return (errno == ENOENT || errno == ENOTDIR) ? Kind::kMissing : Kind::kOther;
  }
  if (S_ISREG(st.st_mode)) return Kind::kFile;
  if (S_ISDIR(st.st_mode)) return Kind::kDirectory;
  return Kind::kOther;
}

bool Exists(const std::string& program_path) { return Probe(program_path) != Kind::kMissing; }

bool SamePlace(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  struct stat sa, sb;
  if (::stat(Resolve(a).c_str(), &sa) != 0) return false;
  if (::stat(Resolve(b).c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string CanonicalPlace(const std::string& program_path) {
  std::string host = Resolve(program_path);
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(host.empty() ? "." : host, ec);
  if (ec) return host;
  std::filesystem::path canon = std::filesystem::weakly_canonical(abs, ec);
  std::string out = (ec ? abs.lexically_normal() : canon).string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

namespace {
constexpr size_t kTickBytes = size_t{1} << 20;
}  // namespace

bool ReadBytes(const std::string& program_path, std::string& bytes) {
  return ReadBytes(program_path, bytes, std::string::npos);
}

bool ReadBytes(const std::string& program_path, std::string& bytes, const std::function<void()>& tick) {
  return ReadBytes(program_path, bytes, std::string::npos, tick);
}

bool ReadBytes(const std::string& program_path, std::string& bytes, size_t max_bytes,
               const std::function<void()>& tick) {
  bytes.clear();
  const int fd = OpenPlainFile(program_path);
  if (fd < 0) return false;
  // A plain file is read into room taken once, not grown chunk by chunk.
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    bytes.reserve(std::min(static_cast<size_t>(st.st_size), max_bytes));
  }
  char buf[65536];
  size_t next_tick = kTickBytes;
  while (bytes.size() < max_bytes) {
    ssize_t got = ::read(fd, buf, std::min(sizeof buf, max_bytes - bytes.size()));
    if (got < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      bytes.clear();
      return false;
    }
    if (got == 0) break;
    bytes.append(buf, static_cast<size_t>(got));
    if (tick && bytes.size() >= next_tick) {
      next_tick = bytes.size() + kTickBytes;
      try {
        tick();
      } catch (...) {
        ::close(fd);
        throw;
      }
    }
  }
  ::close(fd);
  return true;
}

bool Readable(const std::string& program_path) {
  const int fd = OpenPlainFile(program_path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool ReadLines(const std::string& program_path, std::vector<std::string>& lines) {
  lines.clear();
  std::string bytes;
  if (!ReadBytes(program_path, bytes)) return false;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t lf = bytes.find('\n', start);
    if (lf == std::string::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    size_t end = lf;
    if (end > start && bytes[end - 1] == '\r') --end;
    lines.push_back(bytes.substr(start, end - start));
    start = lf + 1;
  }
  return true;
}

bool WriteAtomic(const std::string& program_path, const std::string& bytes, std::string* error,
                 const std::function<void()>& tick) {
  AtomicFile file;
  if (!file.Open(program_path, error)) return false;
  if (!tick) {
    file.Append(bytes);
  } else {
    const std::string_view all(bytes);
    for (size_t done = 0; done < all.size(); done += kTickBytes) {
      if (!file.Append(all.substr(done, kTickBytes))) break;
      if (done + kTickBytes < all.size()) tick();  // a file below a MiB never ticks
    }
  }
  return file.Commit(error);  // false after a failed Append, with its reason
}

AtomicFile::~AtomicFile() { Abandon(); }

void AtomicFile::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
  fd_ = -1;
  temp_.clear();
}

bool AtomicFile::Open(const std::string& program_path, std::string* error) {
  Abandon();
  failed_ = false;
  if (program_path.empty()) {
    errno = ENOENT;
    SetError(error);
    return false;
  }
  std::string target = Resolve(program_path);
  if (target.size() > 1 && target.back() == '/') {
    errno = EISDIR;
    SetError(error);
    return false;
  }
  // Writing through a link replaces what it points to, not the link, whether
  // that exists yet or not; the temporary is made beside the real target, so
  // the rename stays within one directory.
  if (!FollowLinks(target)) {
    SetError(error);
    return false;
  }
  struct stat old;
  const bool had_old = ::stat(target.c_str(), &old) == 0;
  if (had_old && !S_ISREG(old.st_mode)) {
    errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
    SetError(error);
    return false;
  }
  // A file its owner made read-only is not replaced.
  if (had_old && ::access(target.c_str(), W_OK) != 0) {
    SetError(error);
    return false;
  }
  dir_ = HostParent(target);
  // A file without a name until it is complete: a write that is killed
  // leaves nothing behind. Where the file system has no such files, a named
  // temporary beside the target serves.
  fd_ = detail::UnnamedTemporaries ? ::open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
  if (fd_ < 0) fd_ = CreateUnique(dir_, HostBase(target), temp_);
  if (fd_ < 0) {
    temp_.clear();
    SetError(error);
    return false;
  }
  if (had_old) (void)::fchmod(fd_, old.st_mode & 07777);
  target_ = target;
  return true;
}

bool AtomicFile::Append(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      saved_errno_ = errno;
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

bool AtomicFile::Commit(std::string* error) {
  auto fail = [&] {
    const int saved = failed_ ? saved_errno_ : errno;
    Abandon();
    errno = saved;
    SetError(error);
    return false;
  };
  if (fd_ < 0 || failed_) return fail();
  if (::fsync(fd_) != 0) return fail();
  if (temp_.empty()) {
    // The complete unnamed file gets a unique name beside the target, and
    // that name is renamed over the target.
    bool linked = false;
    for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
      temp_ = (dir_ == "/" ? std::string("/") : dir_ + "/") + UniqueName(HostBase(target_));
      linked = LinkUnnamed(fd_, temp_);
      if (!linked) {
        const int saved = errno;
        temp_.clear();
        errno = saved;
        if (errno != EEXIST) break;
      }
    }
    if (!linked) return fail();
  }
  const int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0) return fail();
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail();
  temp_.clear();
  // Make the new directory entry durable as well (best effort).
  const int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

bool MakeDirectory(const std::string& program_path) {
  if (program_path.empty()) return false;
  std::string host = Resolve(program_path);
  if (::mkdir(host.c_str(), 0777) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Remove(const std::string& program_path) {
  if (program_path.empty()) return false;
  return ::remove(Resolve(program_path).c_str()) == 0;
}

bool DirectoryWritable(const std::string& program_path) {
  std::string dir = program_path.empty() ? std::string(".") : Resolve(program_path);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  std::string probe;
  int fd = CreateUnique(dir, "probe", probe);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

}  // namespace fileio
