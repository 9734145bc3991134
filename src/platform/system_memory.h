// The free-memory figure of the machine the program runs on: the smallest of
// the memory the kernel reports available, the headroom under the memory
// limit of the process's control group, and the headroom under its
// address-space limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sysmem {

uint64_t FreeMemory();

// The pieces, on the texts of the files they come from (for tests).
// MemAvailable of /proc/meminfo, in bytes.
std::optional<uint64_t> MemAvailable(const std::string& meminfo);
// memory.max - memory.current of a cgroup; none when the limit is "max".
std::optional<uint64_t> CgroupHeadroom(const std::string& max_text, const std::string& current_text);
// The cgroup v2 directory named by /proc/self/cgroup ("0::/path").
std::optional<std::string> CgroupDirectory(const std::string& self_cgroup);

}  // namespace sysmem
