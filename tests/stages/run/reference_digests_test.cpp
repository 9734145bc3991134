// Whole runs give the same bits in every way the work can be shared: one
// thread or many, the equations in batches or one by one, each compared with
// the run on one thread, one equation at a time, made in the same test.
//
// Runs whose functions use only + - * / and small whole powers give the same
// bits on every machine, so their digests are also stored here, for each size
// of Float: a change that alters any number of such a run shows, whichever
// way it is made.
// (A function with EXP, SIN, ... takes its last bits from libm and the x87
// unit, which differ between CPUs: those runs are compared only among ways.)
// To see the digests of a build: --gtest_also_run_disabled_tests
// --gtest_filter='*PrintDigests*'.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>

#include "engine/equations.h"
#include "matrix/parallel.h"
#include "matrix/progress.h"
#include "stages/run/fit_digest.h"

namespace run_test {
namespace {

// Case name -> digest, for this build's Float (the cases without machine bits).
const std::map<std::string, uint64_t>& ReferenceDigests() {
  static const std::map<std::string, uint64_t> digests =
#if KARVO_FLOAT_SIZE == 4
      {{"york", 0xe2491b5c89554abdull}, {"york_general", 0x88d9ba8c1483eff9ull},
       {"ellipse20", 0xe7e1eec00dfd08f4ull}, {"line300", 0xb0c95d4ad0767e8aull}, {"line2000", 0x7a3373d8a1173f3full},
       {"ellipse200", 0x679d8467735987d2ull}, {"general150", 0x79956ec5895c40afull}};
#elif KARVO_FLOAT_SIZE == 6
      {{"york", 0x8252989c16526e53ull}, {"york_general", 0x01524cf8cc35bb4dull},
       {"ellipse20", 0x7f4f35848eac2c57ull}, {"line300", 0x19072bf98c5f9925ull}, {"line2000", 0x14d46363cded5e61ull},
       {"ellipse200", 0x45180294e430ac57ull}, {"general150", 0xf6a75dcc05d6902aull}};
#else
      {{"york", 0x65827bfd8d03a21eull}, {"york_general", 0x86913b3af4f2a5e5ull},
       {"ellipse20", 0x41a59cdb643b2e5cull}, {"line300", 0x5f982caf4dda4144ull}, {"line2000", 0xceebe5d02af82592ull},
       {"ellipse200", 0xa7d9a527e910d954ull}, {"general150", 0xed049e0112f74596ull}};
#endif
  return digests;
}

struct Way {
  const char* name;
  int threads;
  EquationForming forming;
};
void PrintTo(const Way& w, std::ostream* os) { *os << w.name; }

class SharedWork : public testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    parallel::SetThreadCount(GetParam().threads);
    EquationFormingWay = GetParam().forming;
  }
  void TearDown() override {
    parallel::SetThreadCount(0);
    EquationFormingWay = EquationForming::kBatched;
    DiscardCompiledFunctions();
    ResetCommonState();
  }
};

// The reference: one thread, one equation after the other.
uint64_t OneThreadDigest(const FitCase& c) {
  parallel::SetThreadCount(1);
  EquationFormingWay = EquationForming::kOneByOne;
  const uint64_t digest = RunCase(c);
  DiscardCompiledFunctions();
  ResetCommonState();
  return digest;
}

TEST_P(SharedWork, GivesTheBitsOfOneThread) {
  for (const FitCase& c : FitCases()) {
    const uint64_t want = OneThreadDigest(c);
    parallel::SetThreadCount(GetParam().threads);
    EquationFormingWay = GetParam().forming;
    std::string refusal;
    const uint64_t digest = RunCase(c, &refusal);
    ASSERT_EQ(refusal, "") << c.name;
    EXPECT_TRUE(State().RunOk) << c.name;
    EXPECT_EQ(digest, want) << c.name;
    if (!c.machine_bits) {
      EXPECT_EQ(digest, ReferenceDigests().at(c.name)) << c.name;
    } else {
      EXPECT_EQ(ReferenceDigests().count(c.name), 0u) << c.name;
    }
    DiscardCompiledFunctions();
    ResetCommonState();
  }
}

// The same runs show the same number of progress ticks in every way.
TEST_P(SharedWork, ShowsTheTicksOfOneThread) {
  for (const FitCase& c : FitCases()) {
    if (c.name != "line300" && c.name != "line2000" && c.name != "general150") continue;
    parallel::SetThreadCount(1);
    EquationFormingWay = EquationForming::kOneByOne;
    uint64_t before = ProgressTickCount;
    RunCase(c);
    const uint64_t want = ProgressTickCount - before;
    parallel::SetThreadCount(GetParam().threads);
    EquationFormingWay = GetParam().forming;
    before = ProgressTickCount;
    RunCase(c);
    EXPECT_EQ(ProgressTickCount - before, want) << c.name;
  }
}

TEST(ReferenceDigestsTool, DISABLED_PrintDigests) {
  for (const FitCase& c : FitCases()) {
    if (c.machine_bits) continue;
    const uint64_t digest = RunCase(c);
    std::printf("       {\"%s\", 0x%016" PRIx64 "ull},\n", c.name.c_str(), digest);
    DiscardCompiledFunctions();
    ResetCommonState();
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, SharedWork,
                         testing::Values(Way{"OneThreadOneByOne", 1, EquationForming::kOneByOne},
                                         Way{"OneThreadBatched", 1, EquationForming::kBatched},
                                         Way{"ThreeThreadsBatched", 3, EquationForming::kBatched},
                                         Way{"EightThreadsBatched", 8, EquationForming::kBatched}),
                         [](const testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace run_test
