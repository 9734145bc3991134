// The compact form of the least-squares step: one equation per used point,
// B and W single rows, S a strip of d x d blocks. Nothing of EqCount x EqCount
// or EqCount x nUsed elements is kept; each equation touches only the d
// columns of its own block.
#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/least_squares_internal.h"
#include "matrix/parallel.h"
#include "matrix/progress.h"

namespace lsq_detail {

size_t WorkDoublesLimit = size_t{1} << 25;  // 256 MiB of doubles

namespace {

// Element (i, j) of a BlockDiagonalMatrix's strip (i = row within the block,
// j = absolute column), bypassing its row mapping.
inline double Strip(const FloatMatrix& S, int i, int j) {
  return float_fast::Load(S.RowPtr(i)[j - 1]);
}

// w(e) := B_e v_e - w(e), the misclosure of equation e.
inline void Misclosure(const Reader& b, const FloatVector& v, FloatVector& w, int e, int d) {
  const int base = (e - 1) * d;
  Extended sum = 0.0L;
  for (int j = base + 1; j <= base + d; ++j) sum += Extended(b(1, j)) * LoadV(v, j);
  StoreV(w, e, sum - LoadV(w, e));
}

// The weight W(1, e) := 1 / (b S b^T) of equation e, with the row b of B in
// the scratch of the thread in slot; false when every coordinate of the
// equation is exact.
class EquationWeight {
 public:
  EquationWeight(const FloatMatrix& B, const FloatMatrix& S, FloatMatrix& W, int d)
      : read_b_(B), write_w_(W), S_(S), d_(d), rows_(static_cast<size_t>(d) + 1) {}
  bool Plain() const { return read_b_.Plain() && write_w_.Plain(); }

  bool operator()(int slot, int e) {
    double* b = rows_.Of(slot);
    const int base = (e - 1) * d_;
    read_b_.Row(1, base + 1, base + d_, &b[1]);
    // Twice the upper triangle (pairs i < j, i ascending, then j), then the
    // diagonal; the lower triangle of the block is not read.
    Extended off = 0.0L;
    for (int i = 1; i < d_; ++i) {
      for (int j = i + 1; j <= d_; ++j) off += Extended(Strip(S_, i, base + j)) * b[i] * b[j];
    }
    Extended diag = 0.0L;
    for (int i = 1; i <= d_; ++i) diag += Extended(Strip(S_, i, base + i)) * b[i] * b[i];
    const Extended s = 2.0L * off + diag;
    if (s == 0.0L) return false;
    write_w_(1, e, 1.0L / s);
    return true;
  }

 private:
  const Reader read_b_;
  const Writer write_w_;
  const FloatMatrix& S_;
  const int d_;
  parallel::ThreadScratch<double> rows_;
};

constexpr int kExact = -1;  // the failure of an equation whose coordinates are all exact

// A loop of OrderedForEach that knows afterwards which items it began: each
// chunk writes its count once, as it ends or fails (the flags of single
// items, written by neighbouring chunks on other threads, would share cache
// lines).
class BegunItems {
 public:
  BegunItems(int count, parallel::Grain grain)
      : grain_(std::max(grain.items, 1)),
        threads_(grain.threads),
        begun_(new int[static_cast<size_t>((count + grain_ - 1) / grain_)]()) {}

  template <class Item>
  parallel::Failure Run(int count, Item item) {
    return parallel::OrderedChunks(count, parallel::Grain(grain_, threads_), [&](int slot, int first, int end, int& at) {
      struct Count {
        int& begun;
        const int first, end;
        const int& at;
        ~Count() { begun = std::min(at + 1, end) - first; }
      } count{begun_[first / grain_], first, end, at};
      for (at = first; at < end; ++at) {
        const int code = item(slot, at);
        if (code != 0) return code;
      }
      return 0;
    });
  }

  bool Begun(int i) const { return i % grain_ < begun_[i / grain_]; }

 private:
  const int grain_;
  const int threads_;
  const std::unique_ptr<int[]> begun_;
};

double WeightWork(int d) { return 3.0 * d * d + 10; }

}  // namespace

void CompactMisclosure(const FloatMatrix& B, const FloatVector& v, FloatVector& w, int eq_count,
                       int d) {
  const Reader b(B);
  parallel::ForRows(eq_count, b.Plain() ? 2.0 * d : -1, [&](int, int e) { Misclosure(b, v, w, e, d); });
}

bool CompactEquationWeights(const FloatMatrix& B, const FloatMatrix& S, FloatMatrix& W, int eq_count,
                            int d) {
  EquationWeight weight(B, S, W, d);
  if (!weight.Plain()) {
    for (int e = 1; e <= eq_count; ++e) {
      if (!weight(0, e)) return false;
    }
    return true;
  }
  // On all cores. From the first equation that fails on (a weight of an
  // exact 0 or beyond Float's range) W is put back as it was, as the loop one
  // by one leaves it.
  Float* const w = W.RowPtr(1);
  const std::unique_ptr<Float[]> before(new Float[static_cast<size_t>(eq_count)]);
  BegunItems loop(eq_count, parallel::GrainFor(eq_count, WeightWork(d)));
  const parallel::Failure failure = loop.Run(eq_count, [&](int slot, int i) {
    before[i] = w[i];
    return weight(slot, i + 1) ? 0 : kExact;
  });
  if (!failure) return true;
  for (int i = failure.item; i < eq_count; ++i) {
    if (loop.Begun(i)) w[i] = before[i];
  }
  if (failure.code == kExact) return false;
  throw RunTimeError(failure.code);
}

bool CompactMisclosureAndWeights(const FloatMatrix& B, const FloatVector& v, FloatVector& w, const FloatMatrix& S,
                                 FloatMatrix& W, int eq_count, int d) {
  const Reader b(B);
  EquationWeight weight(B, S, W, d);
  if (!b.Plain() || !weight.Plain() || parallel::ThreadsFor(eq_count, WeightWork(d) + 2.0 * d) == 1) {
    CompactMisclosure(B, v, w, eq_count, d);
    return CompactEquationWeights(B, S, W, eq_count, d);
  }
  // Both for each equation in one loop on all cores, the old w(e) and W(1, e)
  // of every equation begun kept. When any equation fails, all of them are
  // put back and the two loops run in turn, which fail as they fail alone.
  Float* const wrow = W.RowPtr(1);
  const std::unique_ptr<Float[]> w_before(new Float[static_cast<size_t>(eq_count)]);
  const std::unique_ptr<Float[]> wrow_before(new Float[static_cast<size_t>(eq_count)]);
  BegunItems loop(eq_count, parallel::GrainFor(eq_count, WeightWork(d) + 2.0 * d));
  const parallel::Failure failure = loop.Run(eq_count, [&](int slot, int i) {
    const int e = i + 1;
    w_before[i] = w[static_cast<size_t>(e)];
    wrow_before[i] = wrow[i];
    Misclosure(b, v, w, e, d);
    return weight(slot, e) ? 0 : kExact;
  });
  if (!failure) return true;
  for (int i = 0; i < eq_count; ++i) {
    if (!loop.Begun(i)) continue;
    w[static_cast<size_t>(i) + 1] = w_before[i];
    wrow[i] = wrow_before[i];
  }
  CompactMisclosure(B, v, w, eq_count, d);
  return CompactEquationWeights(B, S, W, eq_count, d);
}

namespace {

// The non-zero elements of A row by row: the columns index[k] and values
// value[k], k = start[e-1] .. start[e]-1, j ascending within row e. A sum that
// starts at 0 and skips the exact zeros of A is the same, bit for bit, as the
// sum over every term.
struct SparseRows {
  std::vector<int> start;
  std::vector<int> index;
  std::vector<double> value;
};

// False when the copy is too large or cannot be had (the loops then read A
// itself).
bool SparseCopy(const FloatMatrix& A, int eq_count, int r_used, SparseRows& out) {
  const size_t cells = static_cast<size_t>(eq_count) * static_cast<size_t>(r_used);
  if (cells > WorkDoublesLimit) return false;
  try {
    const Reader a(A);
    std::vector<double> row(static_cast<size_t>(r_used) + 1);
    out.start.assign(static_cast<size_t>(eq_count) + 1, 0);
    size_t nonzero = 0;  // counted first, so the lists take no more than they hold
    for (int e = 1; e <= eq_count; ++e) {
      a.Row(e, 1, r_used, &row[1]);
      for (int j = 1; j <= r_used; ++j) nonzero += row[j] != 0.0;
    }
    out.index.reserve(nonzero);
    out.value.reserve(nonzero);
    for (int e = 1; e <= eq_count; ++e) {
      a.Row(e, 1, r_used, &row[1]);
      for (int j = 1; j <= r_used; ++j) {
        if (row[j] == 0.0) continue;
        out.index.push_back(j);
        out.value.push_back(row[j]);
      }
      out.start[e] = static_cast<int>(out.index.size());
    }
  } catch (const std::bad_alloc&) {
    out = SparseRows{};
    return false;
  }
  return true;
}

// sum over e of (x[e] w[e]) y[e], e = 0 .. count-1 ascending, over the e with
// x[e] non-zero (the others add exact zeros), in extended precision; x(e),
// w(e), y(e) give the values. Kept out of line so that the sum stays in a
// register.
template <class X, class Y, class Z>
[[gnu::noinline]] Extended WeightedDot(int count, X x, Y w, Z y) {
  Extended sum = 0.0L;
  for (int e = 0; e < count; ++e) {
    const double xe = x(e);
    if (xe != 0.0) sum += (Extended(xe) * w(e)) * y(e);
  }
  return sum;
}

// A as a dense column-major copy: at[(j-1) eq_count + (e-1)] = A(e, j), and
// W's row into wrow[1..eq_count]; the equations on all cores.
bool ColumnCopy(const FloatMatrix& A, const FloatMatrix& W, int eq_count, int r_used, std::vector<double>& at,
                std::vector<double>& wrow) {
  const size_t cells = static_cast<size_t>(eq_count) * static_cast<size_t>(r_used);
  if (cells > WorkDoublesLimit) return false;
  try {
    at.resize(cells);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const Reader a(A);
  const Reader w(W);
  parallel::ThreadScratch<double> rows(static_cast<size_t>(r_used) + 1);
  parallel::ForRows(eq_count, a.Plain() && w.Plain() ? 2.0 * r_used + 2 : -1, [&](int slot, int e) {
    double* row = rows.Of(slot);
    a.Row(e, 1, r_used, &row[1]);
    for (int j = 1; j <= r_used; ++j) at[static_cast<size_t>(j - 1) * eq_count + (e - 1)] = row[j];
    wrow[static_cast<size_t>(e)] = w(1, e);
  });
  return true;
}

}  // namespace

void CompactNormalMatrix(const FloatMatrix& A, const FloatMatrix& W, FloatMatrix& T, int eq_count,
                         int r_used) {
  const Reader a(A);
  const Writer t(T);
  // t(i, j) = sum over e of (A(e, i) W(1, e)) A(e, j), e ascending over the
  // equations that contain parameter i (the others add exact zeros); the
  // pairs i <= j on all cores, stored in their order.
  std::vector<std::pair<int, int>> pairs;
  for (int i = 1; i <= r_used; ++i)
    for (int j = i; j <= r_used; ++j) pairs.emplace_back(i, j);
  std::vector<Extended> sums(pairs.size());
  const auto by_pairs = [&](auto dot) {
    parallel::ForRows(static_cast<int>(pairs.size()), 3.0 * eq_count, [&](int, int k) {
      const auto [i, j] = pairs[static_cast<size_t>(k - 1)];
      sums[static_cast<size_t>(k - 1)] = dot(i, j);
    });
    for (size_t k = 0; k < pairs.size(); ++k) {
      t(pairs[k].first, pairs[k].second, sums[k]);
      t(pairs[k].second, pairs[k].first, sums[k]);
    }
  };
  const Reader read_w(W);
  if (a.Plain() && read_w.Plain() && FloatMatrix::RowBytes(r_used) <= 64) {
    // Rows of A no longer than a cache line: each sum reads the rows in
    // place, as a copy by columns would read them.
    const Float* const w = W.RowPtr(1);
    by_pairs([&](int i, int j) {
      return WeightedDot(
          eq_count, [&, i](int e) { return float_fast::Load(A.RowPtr(e + 1)[i - 1]); },
          [w](int e) { return float_fast::Load(w[e]); },
          [&, j](int e) { return float_fast::Load(A.RowPtr(e + 1)[j - 1]); });
    });
    return;
  }
  std::vector<double> wrow(static_cast<size_t>(eq_count) + 1);
  std::vector<double> at;
  if (ColumnCopy(A, W, eq_count, r_used, at, wrow)) {
    const auto column = [&](int j) { return at.data() + static_cast<size_t>(j - 1) * eq_count; };
    by_pairs([&](int i, int j) {
      const double* x = column(i);
      const double* y = column(j);
      const double* wr = &wrow[1];
      return WeightedDot(
          eq_count, [x](int e) { return x[e]; }, [wr](int e) { return wr[e]; }, [y](int e) { return y[e]; });
    });
    return;
  }
  Reader(W).Row(1, 1, eq_count, &wrow[1]);
  std::vector<Extended> c(static_cast<size_t>(eq_count) + 1);
  std::vector<Extended> acc(static_cast<size_t>(r_used) + 1);
  std::vector<double> arow(static_cast<size_t>(r_used) + 1);
  for (int i = 1; i <= r_used; ++i) {
    for (int e = 1; e <= eq_count; ++e) c[e] = Extended(a(e, i)) * wrow[e];
    for (int j = i; j <= r_used; ++j) acc[j] = 0.0L;
    // The same sums with A read row by row; an equation without parameter i
    // adds exact zeros and is skipped.
    for (int e = 1; e <= eq_count; ++e) {
      if (c[e] == 0.0L) continue;
      a.Row(e, i, r_used, &arow[i]);
      const Extended ce = c[e];
      for (int j = i; j <= r_used; ++j) acc[j] += ce * arow[j];
    }
    for (int j = i; j <= r_used; ++j) {
      t(i, j, acc[j]);
      t(j, i, acc[j]);
    }
  }
}

namespace {

// The parameter step one parameter after the other, each with one sweep over
// the equations.
void ParameterStepOneByOne(const FloatMatrix& A, const FloatMatrix& W, const FloatMatrix& N, const FloatVector& w,
                           FloatVector& da, int eq_count, int r_used) {
  const Reader a(A);
  const Reader n(N);
  std::vector<double> wrow(static_cast<size_t>(eq_count) + 1);
  Reader(W).Row(1, 1, eq_count, &wrow[1]);
  std::vector<double> wv(static_cast<size_t>(eq_count) + 1);
  for (int e = 1; e <= eq_count; ++e) wv[e] = LoadV(w, e);
  std::vector<double> nrow(static_cast<size_t>(r_used) + 1);
  SparseRows rows;
  const bool sparse = SparseCopy(A, eq_count, r_used, rows);
  std::vector<double> arow(sparse ? 0 : static_cast<size_t>(r_used) + 1);
  for (int s = 1; s <= r_used; ++s) {
    ProgressTick();
    n.Row(s, 1, r_used, &nrow[1]);
    // q_e := W(1, e) (row s of N A^T)_e, rounded as the scratch vector stores
    // it, and at once added into da_s = sum over e of q_e w_e (e ascending).
    Extended sum_da = 0.0L;
    for (int e = 1; e <= eq_count; ++e) {
      Extended dot = 0.0L;
      if (sparse) {
        for (int k = rows.start[e - 1]; k < rows.start[e]; ++k)
          dot += Extended(nrow[rows.index[k]]) * rows.value[k];
      } else {
        a.Row(e, 1, r_used, &arow[1]);
        for (int j = 1; j <= r_used; ++j) dot += Extended(nrow[j]) * arow[j];
      }
      const double q = float_fast::RoundToFloat(wrow[e] * dot);
      sum_da += Extended(q) * wv[e];
    }
    StoreV(da, s, sum_da);
  }
}

}  // namespace

void CompactParameterStep(const FloatMatrix& A, const FloatMatrix& W, const FloatMatrix& N, const FloatVector& w,
                          FloatVector& da, int eq_count, int r_used) {
  const Reader a(A);
  const Reader read_w(W);
  const size_t cells = static_cast<size_t>(eq_count) * static_cast<size_t>(r_used);
  if (parallel::ThreadsFor(eq_count, 2.0 * r_used * r_used + 10) == 1 || !a.Plain() || !read_w.Plain() ||
      cells > WorkDoublesLimit) {
    ParameterStepOneByOne(A, W, N, w, da, eq_count, r_used);
    return;
  }
  // q_e of every parameter for the equations on all cores (q of parameter s
  // at q[(s-1) eq_count + e-1]), each da_s summed by the caller over the
  // equations in order as their prefix completes; then the ticks and the
  // stores of the sweeps one by one. A q out of Float's range leaves it all
  // to the sweeps, which raise its error after the same ticks.
  // q and wv are written by the loop before they are read: left
  // uninitialised, their lines need not be fetched for clearing.
  std::unique_ptr<double[]> q, wv;
  std::vector<double> nrows;
  std::vector<Extended> sums;
  try {
    q.reset(new double[cells]);
    nrows.resize(static_cast<size_t>(r_used) * static_cast<size_t>(r_used) + 1);
    wv.reset(new double[static_cast<size_t>(eq_count)]);
    sums.assign(static_cast<size_t>(r_used) + 1, 0.0L);
  } catch (const std::bad_alloc&) {
    ParameterStepOneByOne(A, W, N, w, da, eq_count, r_used);
    return;
  }
  const Reader n(N);
  for (int s = 1; s <= r_used; ++s) n.Row(s, 1, r_used, &nrows[static_cast<size_t>(s - 1) * r_used + 1]);
  parallel::ThreadScratch<double> rows(static_cast<size_t>(r_used) + 1);
  const parallel::Failure failure = parallel::OrderedForEach(
      eq_count, parallel::GrainFor(eq_count, 2.0 * r_used * r_used + 10),
      [&](int slot, int i) {
        double* arow = rows.Of(slot);
        const int e = i + 1;
        a.Row(e, 1, r_used, &arow[1]);
        const double we = read_w(1, e);
        for (int s = 1; s <= r_used; ++s) {
          const double* nrow = &nrows[static_cast<size_t>(s - 1) * r_used];
          // The terms of the non-zero elements of A only, as the sparse
          // copy gives them.
          Extended dot = 0.0L;
          for (int j = 1; j <= r_used; ++j) {
            if (arow[j] != 0.0) dot += Extended(nrow[j]) * arow[j];
          }
          q[static_cast<size_t>(s - 1) * eq_count + i] = float_fast::RoundToFloat(we * dot);
        }
        wv[static_cast<size_t>(i)] = LoadV(w, e);
        return 0;
      },
      [&](int first, int end) {
        // Two parameters' sums side by side in one pass (each still added in
        // the order of the equations), so that their additions overlap.
        const double* const wi = wv.get();
        int s = 1;
        for (; s + 1 <= r_used; s += 2) {
          const double* qa = &q[static_cast<size_t>(s - 1) * eq_count];
          const double* qb = qa + eq_count;
          Extended a = sums[static_cast<size_t>(s)], b = sums[static_cast<size_t>(s) + 1];
          for (int i = first; i < end; ++i) {
            a += Extended(qa[i]) * wi[i];
            b += Extended(qb[i]) * wi[i];
          }
          sums[static_cast<size_t>(s)] = a;
          sums[static_cast<size_t>(s) + 1] = b;
        }
        if (s == r_used) {
          const double* qs = &q[static_cast<size_t>(s - 1) * eq_count];
          Extended sum = sums[static_cast<size_t>(s)];
          for (int i = first; i < end; ++i) sum += Extended(qs[i]) * wi[i];
          sums[static_cast<size_t>(s)] = sum;
        }
      });
  if (failure) {
    ParameterStepOneByOne(A, W, N, w, da, eq_count, r_used);
    return;
  }
  for (int s = 1; s <= r_used; ++s) {
    ProgressTick();
    StoreV(da, s, sums[static_cast<size_t>(s)]);
  }
}

namespace {

// The chi^2 term w (b v_e)^2 of one equation: b(j) the j-th of its d
// derivatives, v_e its d corrections (as stored).
template <class BAt>
Extended ChiSquareTerm(double w, BAt b, const FloatVector& v, int base, int d) {
  Extended g = 0.0L;
  for (int j = 1; j <= d; ++j) g += Extended(b(j)) * LoadV(v, base + j);
  return w * (g * g);
}

}  // namespace

void CompactCoordinateCorrections(const FloatMatrix& A, const FloatMatrix& B, const FloatMatrix& S, const FloatMatrix& W,
                                  const FloatVector& w, const FloatVector& da, FloatVector& v,
                                  int eq_count, int d, int r_used, Extended* chi2_sum) {
  ProgressTick();
  const Reader a(A);
  const Reader read_b(B);
  const Reader read_w(W);
  std::vector<double> dav(static_cast<size_t>(r_used) + 1);
  for (int j = 1; j <= r_used; ++j) dav[j] = LoadV(da, j);
  // The chi^2 terms of the equations, added by the caller in their order as
  // the prefix completes.
  std::unique_ptr<Extended[]> terms;
  if (chi2_sum != nullptr) {
    terms.reset(new Extended[static_cast<size_t>(eq_count)]);
    *chi2_sum = 0.0L;
  }
  // The equations on all cores, each with rows of A and B of its thread.
  parallel::ThreadScratch<double> scratch(static_cast<size_t>(r_used + d) + 2);
  const bool plain = a.Plain() && read_b.Plain() && read_w.Plain();
  const double work = plain ? 2.0 * (r_used + d * d) + (terms ? 2.0 * d + 4 : 0) : -1;
  const parallel::Failure failure = parallel::OrderedForEach(
      eq_count, parallel::GrainFor(eq_count, work),
      [&](int slot, int i) {
        const int e = i + 1;
        double* arow = scratch.Of(slot);
        double* b = arow + r_used + 1;
        a.Row(e, 1, r_used, &arow[1]);
        Extended sum = 0.0L;
        for (int j = 1; j <= r_used; ++j) sum += Extended(arow[j]) * dav[j];
        const double we = read_w(1, e);
        const Extended c = (LoadV(w, e) - sum) * we;
        const int base = (e - 1) * d;
        read_b.Row(1, base + 1, base + d, &b[1]);
        for (int k = 1; k <= d; ++k) {
          Extended g = 0.0L;
          for (int j = 1; j <= d; ++j) g += Extended(Strip(S, k, base + j)) * b[j];
          StoreV(v, base + k, c * g);
        }
        if (terms) terms[i] = ChiSquareTerm(we, [b](int j) { return b[j]; }, v, base, d);
        return 0;
      },
      [&](int first, int end) {
        if (!terms) return;
        Extended sum = *chi2_sum;
        for (int i = first; i < end; ++i) sum += terms[i];
        *chi2_sum = sum;
      });
  if (failure) throw RunTimeError(failure.code);
}

void CompactChiSquare(const FloatMatrix& W, const FloatMatrix& B, const FloatVector& v, Float& chi2,
                      int eq_count, int d) {
  const Reader read_b(B);
  const Reader read_w(W);
  const auto term = [&](int e) {
    const int base = (e - 1) * d;
    return ChiSquareTerm(read_w(1, e), [&](int j) { return read_b(1, base + j); }, v, base, d);
  };
  Extended sum = 0.0L;
  if (read_b.Plain() && read_w.Plain() && parallel::ThreadsFor(eq_count, 2.0 * d + 4) > 1) {
    // The terms on all cores; the caller adds them in the order of the
    // equations as their prefix completes.
    const std::unique_ptr<Extended[]> terms(new Extended[static_cast<size_t>(eq_count)]);
    parallel::OrderedForEach(
        eq_count, parallel::GrainFor(eq_count, 2.0 * d + 4),
        [&](int, int i) {
          terms[i] = term(i + 1);
          return 0;
        },
        [&](int first, int end) {
          for (int i = first; i < end; ++i) sum += terms[i];
        });
  } else {
    for (int e = 1; e <= eq_count; ++e) sum += term(e);
  }
  chi2 = Float(sum);
}

}  // namespace lsq_detail
