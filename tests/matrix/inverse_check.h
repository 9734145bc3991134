// A kernel call as a test sees it (its error word or fault, and its ticks),
// and InvertLU's fast ways checked against its general way, which reads
// every element through the virtual Get.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>

#include "matrix/float_matrix.h"
#include "matrix/kernels.h"
#include "matrix/matrix_test_util.h"
#include "matrix/progress.h"
#include "platform/base/run_time_error.h"

namespace matrix_test {

// What a kernel call did: its error word or fault, and its ticks.
struct Call {
  int err = -1;
  int fault = 0;
  uint64_t ticks = 0;
  bool operator==(const Call&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Call& c) {
  return os << "err " << c.err << ", fault " << c.fault << ", ticks " << c.ticks;
}

inline Call Make(const std::function<void(int&)>& kernel) {
  Call c;
  const uint64_t before = ProgressTickCount;
  try {
    kernel(c.err);
  } catch (const RunTimeError& e) {
    c.fault = e.Code();
  }
  c.ticks = ProgressTickCount - before;
  return c;
}

// InvertLU of m both ways: the same error word, fault and ticks, and the
// same bits of A and B when there was no fault. Answers the general way's call.
inline Call ExpectInverseAsTheGeneralWay(const FloatMatrix& m) {
  const int n = m.Rows();
  FloatMatrix a(n, n), b(n, n);
  Indirect ai(n, n), bi(n, n);
  CopyInto(m, a);
  CopyInto(m, ai);
  const Call want = Make([&](int& err) { InvertLU(ai, bi, n, err); });
  EXPECT_EQ(Make([&](int& err) { InvertLU(a, b, n, err); }), want);
  if (want.fault == 0) {
    EXPECT_TRUE(SameBits(a, ai));
    EXPECT_TRUE(SameBits(b, bi));
  }
  return want;
}

}  // namespace matrix_test
