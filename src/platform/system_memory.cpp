/*
 * Works out a free-memory figure in bytes as the minimum of up to three limits. Each source yields
 * an optional, and one without a value is skipped rather than counted as zero. The count of free
 * physical pages is used only when all three give nothing.
 */
#include "platform/system_memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace sysmem {
namespace {

// A file that cannot be opened gives an empty string, which Number turns into nullopt.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Skips leading blanks and ignores what follows the digits: "  2048 kB" gives 2048, "max" gives
// nullopt.
std::optional<uint64_t> Number(const std::string& text) {
  std::istringstream in(text);
  uint64_t value = 0;
  if (!(in >> value)) return std::nullopt;
  return value;
}

std::optional<uint64_t> AddressSpaceHeadroom() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  // The first field of statm is the total virtual size in pages, the quantity RLIMIT_AS bounds.
  const std::optional<uint64_t> pages = Number(ReadFile("/proc/self/statm"));
  if (!pages) return std::nullopt;
  const uint64_t used = *pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  // The values are unsigned, so usage above the limit must give 0 instead of wrapping round.
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

}  // namespace

std::optional<uint64_t> MemAvailable(const std::string& meminfo) {
  std::istringstream in(meminfo);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("MemAvailable:", 0) != 0) continue;
    const std::optional<uint64_t> kb = Number(line.substr(13));
    if (!kb) return std::nullopt;
    return *kb * 1024;
  }
  return std::nullopt;
}

std::optional<uint64_t> CgroupHeadroom(const std::string& max_text, const std::string& current_text) {
  const std::optional<uint64_t> max = Number(max_text), current = Number(current_text);
  if (!max || !current) return std::nullopt;  // "max": no limit
  return *max > *current ? *max - *current : 0;
}

std::optional<std::string> CgroupDirectory(const std::string& self_cgroup) {
  std::istringstream in(self_cgroup);
  std::string line;
  while (std::getline(in, line)) {
    // "0::/a/b" gives "/sys/fs/cgroup/a/b"; lines of v1 hierarchies have other prefixes and are
    // passed over.
    if (line.rfind("0::", 0) == 0) return "/sys/fs/cgroup" + line.substr(3);
  }
  return std::nullopt;
}

uint64_t FreeMemory() {
  uint64_t best = std::numeric_limits<uint64_t>::max();
  auto take = [&](std::optional<uint64_t> v) {
    if (v) best = std::min(best, *v);
  };
  take(MemAvailable(ReadFile("/proc/meminfo")));
  // The cgroup of this process, else the root of the cgroup file system.
  std::string dir = CgroupDirectory(ReadFile("/proc/self/cgroup")).value_or("/sys/fs/cgroup");
  std::optional<uint64_t> cgroup = CgroupHeadroom(ReadFile(dir + "/memory.max"), ReadFile(dir + "/memory.current"));
  // Also reached when the process's own group has no limit ("max"), not just when its files are
  // unreadable.
  if (!cgroup && dir != "/sys/fs/cgroup") {
    cgroup = CgroupHeadroom(ReadFile("/sys/fs/cgroup/memory.max"), ReadFile("/sys/fs/cgroup/memory.current"));
  }
  take(cgroup);
  take(AddressSpaceHeadroom());
  // The starting value is still there, so no source supplied a figure.
  if (best == std::numeric_limits<uint64_t>::max()) {
    best = static_cast<uint64_t>(sysconf(_SC_AVPHYS_PAGES)) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  }
  return best;
}

}  // namespace sysmem
