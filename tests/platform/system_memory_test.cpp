// The machine's free-memory figure and the file texts it is read from.
#include <gtest/gtest.h>

#include "platform/system_memory.h"

namespace {

// Checks the parsing of memory figures from text passed in as strings, so the results do not
// depend on the machine running the test. A figure that is absent or unlimited comes back as
// std::nullopt, which keeps it distinct from a real 0.
TEST(SystemMemory, MemAvailableIsReadInKibibytes) {
  const std::string meminfo =
      "MemTotal:       16318480 kB\n"
      "MemFree:         1022048 kB\n"
      "MemAvailable:    9876543 kB\n"
      "Buffers:          512000 kB\n";
  EXPECT_EQ(sysmem::MemAvailable(meminfo), 9876543ull * 1024);
  EXPECT_EQ(sysmem::MemAvailable("MemTotal: 1 kB\n"), std::nullopt);
}

TEST(SystemMemory, CgroupHeadroomOnlyUnderALimit) {
  // Limit minus usage: 1073741824 - 73741824 = 1000000000 bytes.
  EXPECT_EQ(sysmem::CgroupHeadroom("1073741824\n", "73741824\n"), 1000000000u);
  EXPECT_EQ(sysmem::CgroupHeadroom("max\n", "73741824\n"), std::nullopt);
  // The result stops at 0; an unsigned 1000 - 2000 would wrap to a huge figure.
  EXPECT_EQ(sysmem::CgroupHeadroom("1000\n", "2000\n"), 0u);  // over the limit already
  EXPECT_EQ(sysmem::CgroupHeadroom("", ""), std::nullopt);
}

TEST(SystemMemory, CgroupDirectoryOfTheProcess) {
  EXPECT_EQ(sysmem::CgroupDirectory("0::/user.slice/session-3.scope\n"),
            "/sys/fs/cgroup/user.slice/session-3.scope");
  EXPECT_EQ(sysmem::CgroupDirectory("12:memory:/x\n"), std::nullopt);
}

}  // namespace
