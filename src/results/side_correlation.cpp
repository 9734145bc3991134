#include "results/side_correlation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/derivative_steps.h"
#include "engine/derivatives.h"
#include "expr/eval_state.h"
#include "matrix/ext_matrix.h"

namespace {

// Derivative steps are the range over this many, or over 10 per point when
// there are more than 100 points.
constexpr int kLeastStepsPerRange = 1000;
constexpr int kStepsPerPoint = 10;
// A point is passed when it lies within 3 steps of the walker in each
// coordinate and within 1.05 step lengths along the step.
constexpr Extended kWindowSteps = 3;
constexpr Extended kAlongSteps = 1.05L;
// The walker has left the function when it is farther than 0.7 ranges from the
// middle of the box (0.2 ranges beyond the points).
constexpr Extended kBoxHalfWidth = 0.7L;
// Every 100th step the walker is pulled back onto the curve, across the step
// in moves of a fifth of its length, for as long as |f| decreases (at most
// kMostPullMoves moves: on a curve that |f| approaches without reaching, the
// pull would not end by itself).
constexpr long kPullEvery = 100;
constexpr Extended kPullFraction = 5;
constexpr int kMostPullMoves = 1000;
// The walker is back at its start (a closed curve) when it passes the start
// point heading within arccos 0.99 of its first step.
constexpr Extended kHeadingCosine = 0.99L;
// A walk ends after 100 times the steps that cross the box; a walker that
// keeps going round a branch without meeting the remaining points would not
// end by itself.
constexpr long kMostBoxCrossings = 100;

// Raised when a domain error stopped an evaluation: the statistics stop.
struct EvaluationStopped {};

// User function k at a point: the one place where the statistics evaluate,
// in the program's evaluation context with the fitted parameters in its A.
class UserFunctionAt {
 public:
  UserFunctionAt(int k, int d) : k_(k), d_(d) {}

  Extended Value(const Extended* x) const {
    Load(x);
    const Extended v = ctx_.Evaluate(k_);
    if (ctx_.Error) throw EvaluationStopped{};
    return v;
  }

  // g[0..d-1] := the gradient at x, coordinate j with row j of the step table.
  void Gradient(const Extended* x, ExtMatrix& steps, Extended* g) const {
    Load(x);
    for (int j = 1; j <= d_; ++j) {
      DerivByCoordinate(ctx_, k_, j, g[j - 1], steps.RowPtr(j));
      if (ctx_.Error) throw EvaluationStopped{};
    }
  }

 private:
  void Load(const Extended* x) const {
    for (int j = 1; j <= d_; ++j) ctx_.X[j] = x[j - 1];
    ctx_.Function = k_;
  }

  EvalContext& ctx_ = MainEvalContext;
  int k_, d_;
};

// The ring of one function: its points (positions 0..cnt-1 of its row), its
// box, the order in which its points are taken and the sum of the neighbour
// products.
class FunctionRing {
 public:
  FunctionRing(int k, int d, int cnt, const IntMatrix& function_points, const FloatVector& obs, const FloatVector& adj,
               const FloatMatrix& cov)
      : f_(k, d), d_(d), cnt_(cnt), obs_(obs), cov_(cov) {
    for (int i = 1; i <= cnt; ++i) point_.push_back(function_points.Get(k, i));
    for (int p : point_)
      for (int j = 1; j <= d; ++j) adj_.push_back(adj[Coord(p, j)]);
    visited_.assign(static_cast<size_t>(cnt), false);
    z_.assign(static_cast<size_t>(cnt), 0);
    z_known_.assign(static_cast<size_t>(cnt), false);
    FunctionBox(adj);
  }

  // The ring sum of the function.
  Extended Sum() {
    if (d_ == 2 && range_[0] > 0 && range_[1] > 0) {
      Walk();
    } else {
      StartChain();
    }
    // The points a walk left behind (all of them for d >= 3) continue the
    // chain from the point taken last.
    while (count_ < cnt_) ChainPoint(NearestUnvisited());
    return sum_ + z_prev_ * z_first_;
  }

 private:
  size_t Coord(int point, int j) const { return static_cast<size_t>((point - 1) * d_ + j); }
  const Extended* Adjusted(int pos) const { return &adj_[static_cast<size_t>(pos * d_)]; }

  // Box, scales and steps from the observed and adjusted coordinates.
  void FunctionBox(const FloatVector& adj) {
    const size_t d = static_cast<size_t>(d_);
    std::vector<Extended> lo(d), hi(d);
    for (int j = 1; j <= d_; ++j) lo[j - 1] = hi[j - 1] = obs_[Coord(point_[0], j)];
    for (int p : point_) {
      for (int j = 1; j <= d_; ++j) {
        for (const Extended v : {Extended(adj[Coord(p, j)]), Extended(obs_[Coord(p, j)])}) {
          lo[j - 1] = std::min(lo[j - 1], v);
          hi[j - 1] = std::max(hi[j - 1], v);
        }
      }
    }
    mid_.resize(d);
    range_.resize(d);
    for (size_t j = 0; j < d; ++j) {
      mid_[j] = (lo[j] + hi[j]) / 2;
      range_[j] = hi[j] - lo[j];
    }
    // Every coordinate is measured as if it had the range of the first (of the
    // first that has a range); a coordinate without range, in which all the
    // points agree, adds nothing to a distance.
    Extended reference = 0;
    for (size_t j = 0; j < d && reference == 0; ++j) reference = range_[j];
    scale_.resize(d);
    for (size_t j = 0; j < d; ++j) scale_[j] = range_[j] > 0 ? reference / range_[j] : 0;

    // The derivative steps: the range over max(10 cnt, 1000); a coordinate
    // without range takes the step the run starts with, a tenth of its
    // uncertainty (at the function's first point), or 10 without one.
    const Extended per_range = std::max(kStepsPerPoint * cnt_, kLeastStepsPerRange);
    steps_.Init(d_, 4);
    h_.resize(d);
    for (int j = 1; j <= d_; ++j) {
      Extended h = range_[j - 1] / per_range;
      if (h == 0) {
        const Extended variance = cov_.Get(static_cast<int>(Coord(point_[0], j)), static_cast<int>(Coord(point_[0], j)));
        h = variance > 0 ? std::sqrt(variance) / 10 : 10;
      }
      h_[j - 1] = h;
      FillStepRow(h, steps_.RowPtr(j));
    }
  }

  // The normalised residual of the point at pos, computed once.
  Extended Z(int pos) {
    const size_t i = static_cast<size_t>(pos);
    if (z_known_[i]) return z_[i];
    const Extended* x = Adjusted(pos);
    std::vector<Extended> g(static_cast<size_t>(d_));
    f_.Gradient(x, steps_, g.data());
    const int c = (point_[i] - 1) * d_;
    Extended n = 0;
    for (int j = 0; j < d_; ++j) n += (obs_[static_cast<size_t>(c + j + 1)] - x[j]) * g[static_cast<size_t>(j)];
    Extended v = 0;
    if (d_ == 2) {
      const Extended s12 = cov_.Get(c + 1, c + 2);
      v = cov_.Get(c + 1, c + 1) * g[0] * g[0] + 2 * s12 * g[0] * g[1] + cov_.Get(c + 2, c + 2) * g[1] * g[1];
    } else {
      for (int a = 0; a < d_; ++a)
        for (int b = 0; b < d_; ++b)
          v += cov_.Get(c + a + 1, c + b + 1) * g[static_cast<size_t>(a)] * g[static_cast<size_t>(b)];
    }
    z_[i] = n / std::sqrt(std::fabs(v));
    z_known_[i] = true;
    return z_[i];
  }

  Extended ScaledDistance2(const Extended* a, const Extended* b) const {
    Extended s = 0;
    for (int j = 0; j < d_; ++j) {
      const Extended t = scale_[static_cast<size_t>(j)] * (a[j] - b[j]);
      s += t * t;
    }
    return s;
  }

  // The unvisited position farthest from the middle of the box; of equal
  // distances the first.
  int FarthestUnvisited() const {
    int best = -1;
    Extended best_d = 0;
    for (int i = 0; i < cnt_; ++i) {
      if (visited_[static_cast<size_t>(i)]) continue;
      const Extended dist = ScaledDistance2(Adjusted(i), mid_.data());
      if (best < 0 || dist > best_d) {
        best = i;
        best_d = dist;
      }
    }
    return best;
  }

  // The unvisited position nearest to the point taken last; of equal
  // distances the first.
  int NearestUnvisited() const {
    int best = -1;
    Extended best_d = 0;
    for (int i = 0; i < cnt_; ++i) {
      if (visited_[static_cast<size_t>(i)]) continue;
      const Extended dist = ScaledDistance2(Adjusted(i), Adjusted(current_));
      if (best < 0 || dist < best_d) {
        best = i;
        best_d = dist;
      }
    }
    return best;
  }

  // The first point of a chain.
  void StartChain() {
    const int start = FarthestUnvisited();
    Visit(start);
    z_prev_ = z_first_ = Z(start);
    current_ = start;
  }

  // The next point of the chain: its product with the one before.
  void ChainPoint(int pos) {
    const Extended z = Z(pos);
    sum_ += z_prev_ * z;
    Visit(pos);
    z_prev_ = z;
    current_ = pos;
  }

  void Visit(int pos) {
    visited_[static_cast<size_t>(pos)] = true;
    ++count_;
  }

  // --- The curve walker (d = 2) -------------------------------------------

  // The walk ends early (the rest is chained) at a zero gradient, where the
  // tangent has no direction, and at the bound of its steps.
  void Walk() {
    s2_ = scale_[1];
    s2sq_ = s2_ * s2_;
    window_[0] = kWindowSteps * h_[0];
    window_[1] = kWindowSteps * h_[1];
    most_steps_ = kMostBoxCrossings * static_cast<long>(std::ceil(2 * kBoxHalfWidth *
                                                                  std::max(kStepsPerPoint * cnt_, kLeastStepsPerRange)));
    SortByFirstCoordinate();
    if (!StartWalker(false)) return;
    while (count_ < cnt_) {
      sum_ += TakePointsAhead();
      if (count_ == cnt_) return;
      if (closed_) {
        closed_ = false;
        reversed_ = false;
        if (!StartWalker(false)) return;
        sum_ += TakePointsAhead();
        if (count_ == cnt_) return;
      }
      if (std::fabs(q_[0] - mid_[0]) > kBoxHalfWidth * range_[0] ||
          std::fabs(q_[1] - mid_[1]) > kBoxHalfWidth * range_[1]) {
        bool started;
        if (reversed_) {
          closed_ = false;
          reversed_ = false;
          started = StartWalker(false);
        } else {
          reversed_ = true;
          started = StartWalker(true);
        }
        if (!started) return;
        sum_ += TakePointsAhead();
        if (count_ == cnt_) return;
      }
      if (step_count_ >= most_steps_ || !AdvanceWalker()) return;
    }
  }

  // Mode 0 (reverse false): a new chain from the farthest unvisited point.
  // Reverse: from the same start the other way; the chain walked so far is
  // read backwards, its last point becoming its first. False when the
  // gradient at the start is 0.
  bool StartWalker(bool reverse) {
    if (!reverse) {
      start_ = FarthestUnvisited();
      Visit(start_);
    } else {
      z_first_ = z_prev_;
    }
    z_prev_ = Z(start_);
    if (!reverse) z_first_ = z_prev_;
    current_ = start_;
    start_seen_ = true;
    p_[0] = Adjusted(start_)[0];
    p_[1] = Adjusted(start_)[1];
    Extended g[2];
    f_.Gradient(p_, steps_, g);
    if (g[0] == 0 && g[1] == 0) return false;
    along_x1_ = std::fabs(g[1]) > s2_ * std::fabs(g[0]);
    SetStep(g);
    // Forward: +Step leads towards the middle of the box.
    if (along_x1_) {
      forward_ = (p_[0] - mid_[0]) - (p_[1] - mid_[1]) * s2sq_ * g[0] / g[1] < 0;
    } else {
      forward_ = (p_[0] - mid_[0]) * g[1] / g[0] - (p_[1] - mid_[1]) * s2sq_ > 0;
    }
    if (reverse) forward_ = !forward_;
    MoveQ();
    initial_[0] = q_[0] - p_[0];
    initial_[1] = q_[1] - p_[1];
    return true;
  }

  // One tangent step from Q. False when the gradient at Q is 0.
  bool AdvanceWalker() {
    Extended g[2];
    f_.Gradient(q_, steps_, g);
    if (g[0] == 0 && g[1] == 0) return false;
    const bool along_x1 = std::fabs(g[1]) > s2_ * std::fabs(g[0]);
    if (along_x1 != along_x1_) {
      // The new stepping coordinate reverses the tangent's sign.
      if ((g[0] > 0) == (g[1] > 0)) forward_ = !forward_;
      along_x1_ = along_x1;
    }
    p_[0] = q_[0];
    p_[1] = q_[1];
    SetStep(g);
    MoveQ();
    if (step_count_ % kPullEvery == 0) PullToCurve();
    ++step_count_;
    return true;
  }

  // The tangent step in the stepping coordinate, and its projection factors
  // (the offset along the step in step lengths is proj_1 dx + proj_2 dy).
  void SetStep(const Extended* g) {
    if (along_x1_) {
      step_[0] = h_[0];
      step_[1] = -h_[0] * g[0] / g[1];
    } else {
      step_[0] = -h_[1] * g[1] / g[0];
      step_[1] = h_[1];
    }
    const Extended l = step_[0] * step_[0] + step_[1] * step_[1] * s2sq_;
    proj_[0] = step_[0] / l;
    proj_[1] = step_[1] * s2sq_ / l;
  }

  void MoveQ() {
    const Extended sign = forward_ ? 1 : -1;
    q_[0] = p_[0] + sign * step_[0];
    q_[1] = p_[1] + sign * step_[1];
  }

  // Moves Q across the step, a fifth of the step at a time, while |f| falls.
  void PullToCurve() {
    Extended u[2] = {-s2_ * step_[1] / kPullFraction, step_[0] / (kPullFraction * s2_)};
    auto at = [this, &u](Extended sign) {
      const Extended x[2] = {q_[0] + sign * u[0], q_[1] + sign * u[1]};
      return std::fabs(f_.Value(x));
    };
    const Extended f0 = at(0), fp = at(1), fm = at(-1);
    if (!(f0 > fp || f0 > fm)) return;
    Extended next = fp;
    if (!(fm > fp)) {
      u[0] = -u[0];
      u[1] = -u[1];
      next = fm;
    }
    Extended cur;
    int moves = 0;
    do {
      q_[0] += u[0];
      q_[1] += u[1];
      cur = next;
      next = at(1);
    } while (next < cur && ++moves < kMostPullMoves);
  }

  // The points the walker passes at Q, in the order of their positions, and
  // the closing of a closed curve at its start point. Answers the sum of the
  // products added.
  Extended TakePointsAhead() {
    Extended taken = 0;
    for (const int i : Candidates()) {
      const Extended dx = Adjusted(i)[0] - q_[0];
      const Extended dy = Adjusted(i)[1] - q_[1];
      if (std::fabs(dx) < window_[0] && std::fabs(dy) < window_[1] &&
          std::fabs(proj_[0] * dx + proj_[1] * dy) < kAlongSteps) {
        if (!visited_[static_cast<size_t>(i)]) {
          const Extended z = Z(i);
          taken += z_prev_ * z;
          Visit(i);
          z_prev_ = z;
          current_ = i;
        } else if (!start_seen_ && HeadingKept()) {
          // Back at the start: its product closes the curve (not counted).
          closed_ = true;
          start_seen_ = true;
          const Extended z = Z(i);
          taken += z_prev_ * z;
          z_prev_ = z;
          current_ = i;
        }
      } else if (i == start_ && start_seen_) {
        start_seen_ = false;  // the walker has left the start
      }
    }
    return taken;
  }

  // The positions that can be passed at Q: the unvisited ones whose first
  // coordinate lies near Q's (found in the sorted list, the window widened a
  // little beyond rounding) and the start point, in the order of positions.
  const std::vector<int>& Candidates() {
    candidates_.clear();
    const Extended margin = (std::fabs(q_[0]) + window_[0]) * 1e-15L;
    const Extended lo = q_[0] - window_[0] - margin, hi = q_[0] + window_[0] + margin;
    auto it = std::lower_bound(by_x1_.begin(), by_x1_.end(), lo,
                               [this](int pos, Extended v) { return Adjusted(pos)[0] < v; });
    for (; it != by_x1_.end() && Adjusted(*it)[0] <= hi; ++it)
      if (!visited_[static_cast<size_t>(*it)]) candidates_.push_back(*it);
    candidates_.push_back(start_);
    std::sort(candidates_.begin(), candidates_.end());
    return candidates_;
  }

  void SortByFirstCoordinate() {
    by_x1_.resize(static_cast<size_t>(cnt_));
    for (int i = 0; i < cnt_; ++i) by_x1_[static_cast<size_t>(i)] = i;
    std::stable_sort(by_x1_.begin(), by_x1_.end(),
                     [this](int a, int b) { return Adjusted(a)[0] < Adjusted(b)[0]; });
  }

  // Q - P points within arccos 0.99 of the first step (scaled lengths).
  bool HeadingKept() const {
    const Extended dx = q_[0] - p_[0], dy = q_[1] - p_[1];
    const Extended dot = initial_[0] * dx + initial_[1] * dy * s2sq_;
    const Extended len = std::sqrt(dx * dx + dy * dy * s2sq_);
    const Extended len0 = std::sqrt(initial_[0] * initial_[0] + initial_[1] * initial_[1] * s2sq_);
    return dot > kHeadingCosine * len * len0;
  }

  UserFunctionAt f_;
  int d_, cnt_;
  const FloatVector& obs_;
  const FloatMatrix& cov_;
  std::vector<int> point_;     // used-point number of each position
  std::vector<Extended> adj_;  // adjusted coordinates by position
  std::vector<bool> visited_;
  std::vector<Extended> z_;
  std::vector<bool> z_known_;
  std::vector<Extended> mid_, range_, scale_, h_;
  ExtMatrix steps_;
  int count_ = 0;
  int current_ = 0;  // the position taken last
  Extended z_prev_ = 0, z_first_ = 0, sum_ = 0;

  // The walker.
  Extended s2_ = 0, s2sq_ = 0, window_[2] = {0, 0};
  Extended p_[2] = {0, 0}, q_[2] = {0, 0}, step_[2] = {0, 0}, proj_[2] = {0, 0}, initial_[2] = {0, 0};
  bool along_x1_ = false, forward_ = false, start_seen_ = false, closed_ = false, reversed_ = false;
  int start_ = 0;
  long step_count_ = 0, most_steps_ = 0;
  std::vector<int> by_x1_, candidates_;
};

}  // namespace

std::optional<Float> SideCorrelationSum(int d, int nf, const FloatVector& obs, const FloatVector& adj, const FloatMatrix& cov,
                                        const IntMatrix& function_points) {
  MainEvalContext.Error = false;
  Extended total = 0;
  try {
    for (int k = 1; k <= nf; ++k) {
      int cnt = 0;
      while (cnt < function_points.Cols() && function_points.Get(k, cnt + 1) != 0) ++cnt;
      if (cnt <= 1) continue;
      FunctionRing ring(k, d, cnt, function_points, obs, adj, cov);
      total += ring.Sum();
    }
  } catch (const EvaluationStopped&) {
    MainEvalContext.Error = false;
    return std::nullopt;
  }
  return Float(total);
}

Float SideCorrelationSD(int n) { return n == 2 ? Float(std::sqrt(0.5L)) : Float(std::sqrt(1.0L / (n + 2))); }
