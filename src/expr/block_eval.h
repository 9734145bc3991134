// Evaluations of one compiled function at many points at once, in a context
// that defers its reports: each instruction is run over the whole block of
// points before the next one, which pays for the choice of the operation once
// per block instead of once per point. Every point gets the operations of an
// evaluation of its own, in the same order and with the same rounding, so its
// value has the bits of that evaluation, and a point meets a domain error
// exactly when its own evaluation would meet it.
//
// The points of a block stand in columns: each column has coordinates of its
// own (Coordinate), the parameters are the context's. EvaluatePoints
// evaluates the function at every column's point and keeps the result slots
// of each column (the base). EvaluateTrials then evaluates trial points of
// one element of X or A, as a numeric derivative needs them: up to kMaxRows
// values of that element in each of a range of columns, every other element
// as at the column's point; only the instructions that depend on the element
// are run, the others are read from the base.
//
// A point that meets a domain error is marked failed (Failed), and its later
// primitives are not called; the other points run to their end. A block with
// a failed point answers false and leaves the context's Error set; the values
// of its failed points mean nothing, and the fault flags of the thread may
// then hold faults of operations that an evaluation of that point alone would
// have skipped. The caller redoes such work one point after the other.
#pragma once

#include <cstdint>
#include <vector>

#include "expr/eval_state.h"

class BlockEvaluation {
 public:
  // The most trial points of one column in EvaluateTrials.
  static constexpr int kMaxRows = 6;

  // Sets up for function k (1..20) in ctx, which defers its reports, with
  // `columns` columns (at least 1); every coordinate of every column is first
  // ctx.X's. False when the function is not evaluated in blocks: it draws
  // random numbers (the order of the draws matters), or its evaluators' form
  // is not current (see PrepareEvaluation); nothing else may then be called.
  bool Begin(EvalContext& ctx, int k, int columns);
  int Columns() const { return columns_; }
  // The values of coordinate x_i (1 <= i <= MaxCoordinate()), one per column.
  Extended* Coordinate(int i) { return coordinates_.data() + static_cast<size_t>(i) * columns_; }
  // The highest coordinate the function reads (none beyond it needs a value).
  int MaxCoordinate() const { return form_->max_coordinate; }

  // Evaluates the function at the point of every column: the base of the
  // trial points, the values in PointValues(). False when a point failed
  // (lane c is column c).
  bool EvaluatePoints();
  // The function's value at each column's point (after EvaluatePoints).
  const Extended* PointValues() const { return base_.data() + columns_; }

  // Trial points of x_element (or a_element when parameter) in `rows` rows
  // (1..kMaxRows) of the columns first .. first+count-1: the point of lane
  // r * count + j (r < rows, j < count) is that of column first + j with the
  // element at elements[r * count + j]; its value goes to values[r * count +
  // j]. False when a point failed (lane r * count + j).
  bool EvaluateTrials(bool parameter, int element, int rows, int first, int count, const Extended* elements,
                      Extended* values);

  // After an evaluation that answered false: whether the point of a lane failed.
  bool Failed(int lane) const { return failed_[static_cast<size_t>(lane)] != 0; }

 private:
  EvalContext* ctx_ = nullptr;
  const ExecForm* form_ = nullptr;
  int columns_ = 0;
  int steps_ = 0;  // the number of instructions
  // One value per column, kept by number: base_[n * columns_ + c] is result
  // slot n at column c; coordinates_, parameters_ and constants_ likewise
  // (the latter two the same in every column).
  std::vector<Extended> base_, coordinates_, parameters_, constants_, zeros_;
  // The results of the dependent instructions at the trial points, by number
  // (kMaxRows * columns_ values each).
  std::vector<Extended> trials_;
  std::vector<uint8_t> failed_;
  std::vector<uint8_t> dependent_;  // by instruction number, during EvaluateTrials
};
