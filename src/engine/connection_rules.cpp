/*
 * Sorts connection rows and counts the point numbers in them; a row without a 0 is read across its
 * full width.
 */
#include "engine/connection_rules.h"

#include <algorithm>
#include <cstdint>
#include <vector>

void SortConnectionRows(int count, IntMatrix& function_points) {
  for (int k = 1; k <= count; ++k) {
    int16_t* row = function_points.RowPtr(k);
    int len = 0;
    while (len < function_points.Cols() && row[len] != 0) ++len;
    if (!std::is_sorted(row, row + len)) std::sort(row, row + len);  // mostly entered in order
  }
}

bool NoCommonPoints(int nf, int m, const IntMatrix& function_points) {
  std::vector<int> count(static_cast<size_t>(m) + 1, 0);
  for (int k = 1; k <= nf; ++k) {
    for (int j = 1; j <= function_points.Cols(); ++j) {
      const int p = function_points.Get(k, j);
      if (p == 0) break;
      if (p < 1 || p > m) continue;
      // The first repeat settles the answer: with rows 1 2 0 and 2 3 0 the scan stops at the
      // second 2.
      if (++count[static_cast<size_t>(p)] > 1) return false;
    }
  }
  return true;
}
