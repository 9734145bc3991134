// The adaptive derivative of derivatives.h at the points of a block of
// columns at once (BlockEvaluation): its trial points evaluated as blocks,
// six of each column for the fifth derivative, then four of each column for
// the fourth-order difference, and four again of the columns whose step is
// chosen a second time. Every column's derivative has the bits of the
// derivative at that point alone (deriv_detail::Adaptive from a base): the
// same trial points, the same operations in the same order.
#pragma once

#include <array>
#include <cmath>

#include "expr/block_eval.h"
#include "platform/base/float.h"

// The most columns of a block of derivatives.
inline constexpr int kMaxDerivativeColumns = 16;

// The derivatives at the points of a block of columns.
class DerivativeBlock {
 public:
  // The evaluations of the block: Begin it with 1..kMaxDerivativeColumns
  // columns and evaluate its points before Derive.
  BlockEvaluation& Evaluation() { return block_; }

  // The derivative by x_element (a_element when parameter) at the point of
  // every column: x0[c] is the element's value at column c's point, rows[c]
  // its step row (h, 2h, 3h, 2h^5), the derivative goes to deriv[c]. False
  // when a trial point met a domain error (the derivatives then mean nothing).
  bool Derive(bool parameter, int element, const Extended* x0, const Extended* const* rows, Extended* deriv);

 private:
  static constexpr int kLanes = BlockEvaluation::kMaxRows * kMaxDerivativeColumns;
  BlockEvaluation block_;
  // The trial points of one evaluation of the block and their values.
  std::array<Extended, kLanes> at_{}, value_{};
};
