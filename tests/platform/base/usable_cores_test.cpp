// The cores of the process: its affinity mask bounds them (taskset), a CPU
// quota of its control group bounds them further.
#include <gtest/gtest.h>

#include <sched.h>

#include <vector>

#include "platform/base/usable_cores.h"

namespace {

struct QuotaCase {
  const char* cpu_max;
  int cores;
};

TEST(UsableCores, CoresOfAQuota) {
  // cpu.max is "QUOTA PERIOD" in microseconds, or "max PERIOD" for none; a
  // quota that grants part of a core still lets a thread run.
  const std::vector<QuotaCase> cases = {
      {"max 100000\n", 0}, {"200000 100000\n", 2}, {"150000 100000", 2}, {"50000 100000\n", 1},
      {"6400000 100000\n", 64}, {"100001 100000\n", 2}, {"0 100000\n", 0}, {"-1 100000\n", 0},
      {"100000 0\n", 0},    {"", 0},                 {"100000", 0},        {"abc 100000\n", 0},
  };
  for (const QuotaCase& c : cases) EXPECT_EQ(usable_cores::OfCpuMax(c.cpu_max), c.cores) << c.cpu_max;
  // cgroup v1: cpu.cfs_quota_us is -1 when there is no quota.
  EXPECT_EQ(usable_cores::OfQuota("-1\n", "100000\n"), 0);
  EXPECT_EQ(usable_cores::OfQuota("300000\n", "100000\n"), 3);
  EXPECT_EQ(usable_cores::OfQuota("250000\n", "100000\n"), 3);
}

// The mask of the calling thread bounds the count, whatever the machine has.
TEST(UsableCores, TheAffinityMaskBoundsTheCount) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  const int in_mask = CPU_COUNT(&all);
  ASSERT_GE(in_mask, 1);
  EXPECT_GE(usable_cores::Count(), 1);
  EXPECT_LE(usable_cores::Count(), in_mask);

  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE && static_cast<int>(cpus.size()) < 2; ++cpu)
    if (CPU_ISSET(cpu, &all)) cpus.push_back(cpu);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpus[0], &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(usable_cores::Count(), 1);
  if (cpus.size() == 2) {
    cpu_set_t two = one;
    CPU_SET(cpus[1], &two);
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    EXPECT_GE(usable_cores::Count(), 1);
    EXPECT_LE(usable_cores::Count(), 2);
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

}  // namespace
