// The cores this process may run on: the CPUs of its affinity mask (taskset,
// a cpuset), fewer when a CPU quota of its control group (cgroup v2 cpu.max,
// v1 cpu.cfs_quota_us) grants less time than that. Neither the count of the
// machine's CPUs nor `nproc` of another process need be the same.
#pragma once

#include <string_view>

namespace usable_cores {

// The cores of this process now (at least 1); asked afresh on every call.
int Count();

// The cores a quota grants: quota / period rounded up (a quota of 1.5 cores
// lets two threads run half the time each). 0 when there is no quota:
// "max", an unreadable text, or a quota or period that is not positive.
int OfQuota(std::string_view quota, std::string_view period);
// The same for the text of a cgroup v2 cpu.max file: "QUOTA PERIOD".
int OfCpuMax(std::string_view cpu_max);

}  // namespace usable_cores
