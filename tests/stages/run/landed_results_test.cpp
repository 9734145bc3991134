// Whole runs give the same bits in every way the work can be shared: one
// thread or many, the equations in batches or one by one. The digests below
// are those of the same runs made by the program before its work was shared
// among the cores (every evaluation checked, every kernel one row after the
// other), for each size of Float; a change that alters any number of a run
// shows here. To see the digests of a build: --gtest_also_run_disabled_tests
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

// Case name -> digest, for this build's Float.
const std::map<std::string, uint64_t>& LandedDigests() {
  static const std::map<std::string, uint64_t> digests =
#if KARVO_FLOAT_SIZE == 4
      {{"york", 0xe2491b5c89554abdull}, {"york_general", 0x88d9ba8c1483eff9ull},
       {"ellipse20", 0xe7e1eec00dfd08f4ull}, {"line300", 0x479e8623162f145full}, {"line2000", 0x4f84db8a7ef561abull},
       {"ellipse200", 0xcf619709f87d098bull}, {"two_curves", 0x1a0e40a52991c736ull},
       {"general150", 0x708b613f7a875c7full}};
#elif KARVO_FLOAT_SIZE == 6
      {{"york", 0x8252989c16526e53ull}, {"york_general", 0x01524cf8cc35bb4dull},
       {"ellipse20", 0x7f4f35848eac2c57ull}, {"line300", 0x5c39aa82560a9058ull}, {"line2000", 0x999976b245b8cf8eull},
       {"ellipse200", 0x59a66e0d47d52b4dull}, {"two_curves", 0x53655809e00e6a3dull},
       {"general150", 0x0b785f5866a8e7f5ull}};
#else
      {{"york", 0x65827bfd8d03a21eull}, {"york_general", 0x86913b3af4f2a5e5ull},
       {"ellipse20", 0x88b20b5da03ce95eull}, {"line300", 0xb750770f619be9f5ull}, {"line2000", 0x9424a12877b55d0eull},
       {"ellipse200", 0x1e36e546b822ae05ull}, {"two_curves", 0x5b0602b0ca834521ull},
       {"general150", 0x043ce9eb8fa43c44ull}};
#endif
  return digests;
}

struct Way {
  const char* name;
  int threads;
  EquationForming forming;
};
void PrintTo(const Way& w, std::ostream* os) { *os << w.name; }

class LandedResults : public testing::TestWithParam<Way> {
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

TEST_P(LandedResults, EveryRunLeavesTheBitsOfTheLandedProgram) {
  for (const FitCase& c : FitCases()) {
    std::string refusal;
    const uint64_t digest = RunCase(c, &refusal);
    ASSERT_EQ(refusal, "") << c.name;
    EXPECT_TRUE(State().RunOk) << c.name;
    EXPECT_EQ(digest, LandedDigests().at(c.name)) << c.name;
  }
}

// The same runs show the same number of progress ticks in every way.
TEST_P(LandedResults, TicksAreThoseOfOneThread) {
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

TEST(LandedResultsTool, DISABLED_PrintDigests) {
  for (const FitCase& c : FitCases()) {
    const uint64_t digest = RunCase(c);
    std::printf("       {\"%s\", 0x%016" PRIx64 "ull},\n", c.name.c_str(), digest);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, LandedResults,
                         testing::Values(Way{"OneThreadOneByOne", 1, EquationForming::kOneByOne},
                                         Way{"OneThreadBatched", 1, EquationForming::kBatched},
                                         Way{"ThreeThreadsBatched", 3, EquationForming::kBatched},
                                         Way{"EightThreadsBatched", 8, EquationForming::kBatched}),
                         [](const testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace run_test
