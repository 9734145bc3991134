#include "platform/base/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace usable_cores {

namespace {

bool ParsePositive(std::string_view text, long long& value) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value > 0;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int AffinityCores() {
  // Masks of up to 4096 CPUs (the fixed cpu_set_t holds 1024).
  for (size_t cpus = 1024; cpus <= 4096; cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr) break;
    const size_t bytes = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(bytes, set);
    const bool ok = sched_getaffinity(0, bytes, set) == 0;
    const int n = ok ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (ok) return n;
  }
  return static_cast<int>(std::thread::hardware_concurrency());
}

// The quota of this process's control group in cores, 0 when none. The
// group's folder is found from /proc/self/cgroup under the usual mount; in a
// container whose own group is the root of its view the mount's own files
// hold it.
int QuotaCores() {
  std::istringstream groups(ReadFile("/proc/self/cgroup"));
  std::string line;
  while (std::getline(groups, line)) {
    const size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    std::vector<std::string> dirs;
    if (controllers.empty()) {
      dirs = {"/sys/fs/cgroup" + path, "/sys/fs/cgroup"};
      for (const std::string& dir : dirs) {
        const std::string text = ReadFile(dir + "/cpu.max");
        if (!text.empty()) return OfCpuMax(text);
      }
      continue;
    }
    std::istringstream names(controllers);
    std::string name;
    bool cpu = false;
    while (std::getline(names, name, ',')) cpu = cpu || name == "cpu";
    if (!cpu) continue;
    for (const std::string& mount : {"/sys/fs/cgroup/" + controllers, std::string("/sys/fs/cgroup/cpu")}) {
      for (const std::string& dir : {mount + path, mount}) {
        const std::string quota = ReadFile(dir + "/cpu.cfs_quota_us");
        if (!quota.empty()) return OfQuota(quota, ReadFile(dir + "/cpu.cfs_period_us"));
      }
    }
  }
  return 0;
}

}  // namespace

int OfQuota(std::string_view quota, std::string_view period) {
  long long q = 0, p = 0;
  if (!ParsePositive(quota, q) || !ParsePositive(period, p)) return 0;
  const long long cores = (q + p - 1) / p;
  return static_cast<int>(std::min<long long>(cores, 1 << 20));
}

int OfCpuMax(std::string_view cpu_max) {
  const size_t space = cpu_max.find(' ');
  if (space == std::string_view::npos) return 0;
  return OfQuota(cpu_max.substr(0, space), cpu_max.substr(space + 1));
}

int Count() {
  int n = AffinityCores();
  const int quota = QuotaCores();
  if (quota > 0 && (n <= 0 || quota < n)) n = quota;
  return std::max(n, 1);
}

}  // namespace usable_cores
