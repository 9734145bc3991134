// The memory plan of a run: estimates from the problem sizes alone how many
// bytes a run will take, compares them with the free memory and decides how
// the covariances of the adjusted points can be kept (MemoryMode).
#pragma once

#include <cstdint>

// How a run keeps the covariances of its adjusted points: what its memory
// plan leaves room for.
enum class MemoryMode {
  // General form: the adjusted-point covariance matrix is stored; compact
  // form: its couplings are stored (FastAdjPointCov).
  kFull = 0,
  // General form: the adjusted-point covariances are not computed; compact
  // form: they are computed when read (SlowAdjPointCov).
  kNoAdjPointMatrix = 1,
  // General form only: not computed, and the entire input covariance matrix
  // cannot be kept (only uncertainties).
  kNoInputMatrix = 2,
  // The run cannot be done.
  kTooLarge = 3,
};

// Point counts for which each memory mode would still fit. On entry p1 also
// tells who asks: 0 the "Base" stage (a first plan), anything else a run.
struct PointLimitsRecord {
  int16_t p1 = 0;
  int16_t p2 = 0;
  int16_t p3 = 0;
};

// The sizes of one plan (all counts as 64-bit so no estimate can wrap).
struct PlanSizes {
  int64_t m = 0, n = 0, r = 0;
  int64_t eq_count = 0, n_used = 0, r_used = 0;
  // The dimension; 0 means n div m. The point search sets it, since a plan
  // scaled to 0 points has no n div m.
  int64_t d = 0;
  int64_t Dim() const { return d != 0 ? d : n / m; }
};

// Bytes a run takes in the general form (modes kFull, kNoAdjPointMatrix,
// kNoInputMatrix) or the compact form (kFull, kNoAdjPointMatrix). A row of c
// Float values counts c * sizeof(Float) + 4 bytes.
int64_t EstimateMemoryGeneral(MemoryMode mode, const PlanSizes& s);
int64_t EstimateMemoryCompact(MemoryMode mode, const PlanSizes& s);

// A point count for which the mode fits (bisection), one less than the largest
// fitting count found; -1 when none above 0 fits.
int64_t MaxPointsInMemory(MemoryMode mode, bool first, bool compact, const PlanSizes& s, int64_t fixed,
                          int64_t free_bytes);

// The mode that fits; fills the point limits that apply.
MemoryMode PlanMemory(const PlanSizes& s, int64_t fixed, int64_t free_bytes, PointLimitsRecord& limits,
               bool compact);
