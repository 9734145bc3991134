// Element access and the two storage forms of the least-squares step (used by
// least_squares_step.cpp, least_squares_compact.cpp and the checks).
#pragma once

#include <cstddef>
#include <typeinfo>

#include "matrix/float_fast.h"
#include "matrix/float_matrix.h"
#include "matrix/float_vector.h"
#include "platform/base/float.h"

namespace lsq_detail {

// Working copies of more elements than this are not made; the loops then read
// the matrices themselves (the same numbers, more slowly). Tests lower it.
extern size_t WorkDoublesLimit;

// Reads the elements of a matrix object: a plain stored FloatMatrix from its
// rows, every other kind through its virtual Get (the same values). Values
// come as doubles, which hold every Float exactly.
class Reader {
 public:
  explicit Reader(const FloatMatrix& m) : m_(m), plain_(typeid(m) == typeid(FloatMatrix)) {}
  double operator()(int i, int j) const {
    return float_fast::Load(plain_ ? m_.RowPtr(i)[j - 1] : m_.Get(i, j));
  }
  // A plain stored matrix (read from its rows, also from several threads).
  bool Plain() const { return plain_; }
  // Columns j1..j2 of row i into out[0 .. j2-j1].
  void Row(int i, int j1, int j2, double* out) const {
    if (plain_) {
      const Float* row = m_.RowPtr(i);
      for (int j = j1; j <= j2; ++j) *out++ = float_fast::Load(row[j - 1]);
    } else {
      for (int j = j1; j <= j2; ++j) *out++ = float_fast::Load(m_.Get(i, j));
    }
  }

 private:
  const FloatMatrix& m_;
  bool plain_;
};

// Writes elements (rounded to Float) into a plain matrix's rows or through
// the virtual ElemPtr.
class Writer {
 public:
  explicit Writer(FloatMatrix& m) : m_(m), plain_(typeid(m) == typeid(FloatMatrix)) {}
  void operator()(int i, int j, Extended v) const {
    if (plain_) {
      float_fast::Store(m_.RowPtr(i)[j - 1], v);
    } else {
      *m_.ElemPtr(i, j) = Float(v);
    }
  }
  // A plain stored matrix (written in its rows, also from several threads).
  bool Plain() const { return plain_; }

 private:
  FloatMatrix& m_;
  bool plain_;
};

inline double LoadV(const FloatVector& v, int i) { return float_fast::Load(v[static_cast<size_t>(i)]); }
inline void StoreV(FloatVector& v, int i, Extended x) { float_fast::Store(v[static_cast<size_t>(i)], x); }

// The compact form, d = n_used / eq_count.
void CompactMisclosure(const FloatMatrix& B, const FloatVector& v, FloatVector& w, int eq_count, int d);
// False when an equation's b S b^T is exactly 0 (W is then partly written).
bool CompactEquationWeights(const FloatMatrix& B, const FloatMatrix& S, FloatMatrix& W, int eq_count, int d);
// Both of the above in one loop over the equations, with their outcome:
// the same numbers, the same error, the same W and w when one fails.
bool CompactMisclosureAndWeights(const FloatMatrix& B, const FloatVector& v, FloatVector& w, const FloatMatrix& S,
                                 FloatMatrix& W, int eq_count, int d);
void CompactNormalMatrix(const FloatMatrix& A, const FloatMatrix& W, FloatMatrix& T, int eq_count, int r_used);
void CompactParameterStep(const FloatMatrix& A, const FloatMatrix& W, const FloatMatrix& N, const FloatVector& w,
                          FloatVector& da, int eq_count, int r_used);
// With chi2_sum given, also the sum of CompactChiSquare over the new v (the
// same terms added in the same order) into *chi2_sum.
void CompactCoordinateCorrections(const FloatMatrix& A, const FloatMatrix& B, const FloatMatrix& S, const FloatMatrix& W,
                                  const FloatVector& w, const FloatVector& da, FloatVector& v,
                                  int eq_count, int d, int r_used, Extended* chi2_sum = nullptr);
void CompactChiSquare(const FloatMatrix& W, const FloatMatrix& B, const FloatVector& v, Float& chi2,
                      int eq_count, int d);

}  // namespace lsq_detail
