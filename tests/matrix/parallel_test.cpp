// The loops shared among the cores: every item once, the completed prefix
// reported in order on the caller's thread, and the first failing item in
// order whatever the order in which the threads meet their failures.
#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "matrix/parallel.h"
#include "matrix/progress.h"
#include "platform/base/run_time_error.h"

namespace {

class ParallelLoop : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { parallel::SetThreadCount(GetParam()); }
  void TearDown() override { parallel::SetThreadCount(0); }
};

std::string ThreadsName(const testing::TestParamInfo<int>& info) {
  return std::to_string(info.param) + "Threads";
}

TEST_P(ParallelLoop, EveryItemOnceAndThePrefixInOrderOnTheCaller) {
  const int count = 1000;
  std::vector<std::atomic<int>> runs(count);
  std::vector<int> done;
  const std::thread::id caller = std::this_thread::get_id();
  bool done_elsewhere = false;
  const parallel::Failure f = parallel::OrderedFor(
      count, 7,
      [&](int slot, int i) {
        EXPECT_GE(slot, 0);
        EXPECT_LT(slot, GetParam());
        EXPECT_EQ(slot == 0, std::this_thread::get_id() == caller);
        ++runs[static_cast<size_t>(i)];
        return 0;
      },
      [&](int first, int end) {
        done_elsewhere = done_elsewhere || std::this_thread::get_id() != caller;
        for (int i = first; i < end; ++i) done.push_back(i);
      });
  EXPECT_FALSE(f);
  for (int i = 0; i < count; ++i) EXPECT_EQ(runs[static_cast<size_t>(i)], 1) << i;
  ASSERT_EQ(done.size(), static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) EXPECT_EQ(done[static_cast<size_t>(i)], i);
  EXPECT_FALSE(done_elsewhere);
}

// The loop one item at a time (OrderedFor) or a chunk of items at a time
// (OrderedForEach).
template <class Item>
parallel::Failure Ordered(bool chunked, int count, int grain, Item item,
                          const std::function<void(int, int)>& done = {}) {
  if (chunked) return parallel::OrderedForEach(count, grain, item, done);
  return parallel::OrderedFor(count, grain, item, done);
}

// Items 300, 310 and 500 fail: 500 at once, 300 after a while and 310 after
// a longer while, so that when threads run side by side the failures are met
// in the order 500, 300, 310.
TEST_P(ParallelLoop, FirstFailingItemInOrderIsTheAnswer) {
  for (const bool chunked : {false, true}) {
    std::vector<std::atomic<int>> runs(600);
    std::vector<int> done;
    const parallel::Failure f = Ordered(
        chunked, 600, 5,
        [&](int, int i) {
          ++runs[static_cast<size_t>(i)];
          if (i == 300 || i == 310) {
            std::this_thread::sleep_for(std::chrono::milliseconds(i == 300 ? 30 : 60));
            return i == 300 ? 7 : 8;
          }
          if (i == 500) return 9;
          return 0;
        },
        [&](int first, int end) {
          for (int i = first; i < end; ++i) done.push_back(i);
        });
    ASSERT_TRUE(f);
    EXPECT_EQ(f.item, 300) << chunked;
    EXPECT_EQ(f.code, 7) << chunked;
    for (int i = 0; i < 300; ++i) EXPECT_EQ(runs[static_cast<size_t>(i)], 1) << i << " " << chunked;
    EXPECT_EQ(runs[301], 0) << chunked;  // its chunk ends at the failure
    ASSERT_EQ(done.size(), 300u);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(done[static_cast<size_t>(i)], i);
  }
}

TEST_P(ParallelLoop, RunTimeErrorFailsItsItemAndOtherExceptionsPassOn) {
  for (const bool chunked : {false, true}) {
    parallel::Failure f = Ordered(chunked, 100, 3, [](int, int i) -> int {
      if (i >= 40) throw RunTimeError(i == 40 ? kFloatOverflow : kInvalidFloatOp);
      return 0;
    });
    EXPECT_EQ(f.item, 40) << chunked;
    EXPECT_EQ(f.code, kFloatOverflow) << chunked;
    EXPECT_THROW(Ordered(chunked, 100, 3,
                         [](int, int i) -> int {
                           if (i == 60) throw std::logic_error("item");
                           return 0;
                         }),
                 std::logic_error);
  }
}

TEST_P(ParallelLoop, AnErrorOfTheCallersReportEndsTheLoop) {
  std::atomic<int> ran{0};
  EXPECT_THROW(parallel::OrderedFor(
                   5000, 1,
                   [&](int, int) {
                     ++ran;
                     return 0;
                   },
                   [](int first, int end) {
                     if (first <= 10 && 10 < end) throw RunTimeError(kCtrlBreak);
                   }),
               RunTimeError);
  EXPECT_GT(ran, 10);
  // The pool is free again.
  EXPECT_FALSE(parallel::OrderedFor(10, 1, [](int, int) { return 0; }));
}

TEST_P(ParallelLoop, ALoopWithinAnItemRunsOnItsThread) {
  std::atomic<int> inner{0};
  parallel::OrderedFor(20, 1, [&](int slot, int) {
    parallel::OrderedFor(10, 1, [&](int inner_slot, int) {
      EXPECT_EQ(inner_slot, 0);
      ++inner;
      return 0;
    });
    (void)slot;
    return 0;
  });
  EXPECT_EQ(inner, 200);
}

// Workers compute in the caller's rounding and start with clear flags.
TEST_P(ParallelLoop, WorkersTakeTheCallersModesWithClearFlags) {
  std::fesetround(FE_UPWARD);
  std::feraiseexcept(FE_OVERFLOW);
  std::mutex m;
  std::vector<long double> thirds;
  bool flags_seen = false;
  parallel::OrderedFor(64, 1, [&](int slot, int) {
    volatile long double one = 1, three = 3;
    const long double third = one / three;
    std::lock_guard<std::mutex> lock(m);
    thirds.push_back(third);
    if (slot != 0 && std::fetestexcept(FE_OVERFLOW)) flags_seen = true;
    return 0;
  });
  std::fesetround(FE_TONEAREST);
  EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW));  // the caller's own are kept
  std::feclearexcept(FE_ALL_EXCEPT);
  volatile long double one = 1, three = 3;
  std::fesetround(FE_UPWARD);
  const long double want = one / three;
  std::fesetround(FE_TONEAREST);
  for (long double t : thirds) EXPECT_EQ(t, want);
  EXPECT_FALSE(flags_seen);
}

// A row that faults is raised after the ticks of the rows up to it.
TEST_P(ParallelLoop, FaultOfARowComesAfterTheTicksUpToIt) {
  const uint64_t before = ProgressTickCount;
  try {
    parallel::TickedRows(400, 0, [](int, int row) {
      if (row == 123 || row == 300) throw RunTimeError(row == 123 ? kInvalidFloatOp : kFloatOverflow);
    });
    FAIL() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.Code(), kInvalidFloatOp);
  }
  EXPECT_EQ(ProgressTickCount - before, 123u);
  parallel::TickedRows(50, 0, [](int, int) {});
  EXPECT_EQ(ProgressTickCount - before, 173u);
}

INSTANTIATE_TEST_SUITE_P(Threads, ParallelLoop, testing::Values(1, 2, 8), ThreadsName);

// The threads of a loop follow from its size alone: a loop of a few
// microseconds of work stays on the caller's thread, one of a few threads'
// worth of work takes a few, a large one all; the count grows with the work
// and never passes ThreadCount(). 5000 multiply-adds make one thread's share.
TEST(LoopThreads, FollowTheWorkOfTheLoop) {
  parallel::SetThreadCount(8);
  EXPECT_EQ(parallel::ThreadsFor(10, 500), 1);     // 5000
  EXPECT_EQ(parallel::ThreadsFor(100, 99), 1);     // 9900
  EXPECT_EQ(parallel::ThreadsFor(100, 100), 2);    // 10000
  EXPECT_EQ(parallel::ThreadsFor(1000, 20), 4);    // 20000
  EXPECT_EQ(parallel::ThreadsFor(4000, 500), 8);  // 2000000
  EXPECT_EQ(parallel::ThreadsFor(100000, 1e9), 8);
  EXPECT_EQ(parallel::ThreadsFor(4000, 0), 8);   // unknown: large
  EXPECT_EQ(parallel::ThreadsFor(4000, -1), 1);  // the caller's alone
  int last = 1;
  for (int count = 1; count <= 100000; count = count * 3 / 2 + 1) {
    const int t = parallel::ThreadsFor(count, 37);
    EXPECT_GE(t, last) << count;
    EXPECT_LE(t, 8) << count;
    last = t;
  }
  parallel::SetThreadCount(3);
  EXPECT_EQ(parallel::ThreadsFor(4000, 500), 3);
  parallel::SetThreadCount(0);
}

// The grain carries the threads: a small loop is one chunk or a few on the
// caller's thread alone (no other thread sees an item), a large one is
// shared; a plain number of items is shared among all threads.
TEST(LoopThreads, ASmallLoopRunsOnTheCallersThread) {
  parallel::SetThreadCount(8);
  const parallel::Grain small = parallel::GrainFor(100, 50);
  EXPECT_EQ(small.threads, 1);
  EXPECT_EQ(parallel::GrainFor(10000, 50).threads, 8);
  EXPECT_EQ(parallel::Grain(7).threads, 0);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> elsewhere{0}, runs{0};
  const parallel::Failure f = parallel::OrderedFor(100, parallel::Grain(1, 1), [&](int slot, int) {
    EXPECT_EQ(slot, 0);
    if (std::this_thread::get_id() != caller) ++elsewhere;
    ++runs;
    return 0;
  });
  EXPECT_FALSE(f);
  EXPECT_EQ(runs, 100);
  EXPECT_EQ(elsewhere, 0);
  // Two threads at the most: slots 0 and 1 only.
  std::atomic<int> beyond{0};
  parallel::OrderedFor(1000, parallel::Grain(1, 2), [&](int slot, int) {
    if (slot > 1) ++beyond;
    return 0;
  });
  EXPECT_EQ(beyond, 0);
  parallel::SetThreadCount(0);
}

}  // namespace
