#include "stages/results/rescaled_input_files.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "console/console.h"
#include "console/message_box.h"
#include "console/user_dir.h"
#include "stages/data_saving.h"
#include "stages/file_work.h"
#include "stages/results/covariance_files.h"
#include "stages/run/run_preparation.h"

namespace {

// The report of a "LAST" copy that cannot be used ends with this line.
const std::string kMatrixNotSaved = "The recalculated covariance matrix is not saved.";

// Uncertainty j of point p: the square root of block element (j, j), at
// strip row j, column (p-1)d + j.
std::function<Extended(int, int)> Uncertainties(const BlockDiagonalMatrix& blocks, int d) {
  return [&blocks, d](int p, int j) { return std::sqrt(static_cast<Extended>(blocks.StoredGet(j, (p - 1) * d + j))); };
}

// Writes the items of a file and confirms; a failed write is reported instead.
void WriteAndConfirm(const std::string& path, int rows, int cols, const std::function<Extended(int, int)>& item,
                     const std::string& confirmation) {
  std::string reason;
  bool written = false;
  RunFileWork([&] { written = WriteItemFile(path, "", rows, cols, item, &reason, FileWorkTick()); });
  if (!written) {
    ReportWriteFailure(path, reason);
    return;
  }
  MessageBox(confirmation + ";" + MessageLine(path), "OK", 1);
}

}  // namespace

void SaveRescaledInput(bool no_covar_matrix, const BlockDiagonalMatrix& point_cov_blocks, int d, int m,
                       const RescaledCovarianceSource& covariances, std::string& dir) {
  if (dir.empty()) {
    NewLine();
    EnterUserDirectory(dir);
  }
  if (no_covar_matrix) {
    WriteAndConfirm(dir + "/ErrorReC.dat", m, d, Uncertainties(point_cov_blocks, d),
                    "The input uncertainties recalculated has been saved in");
    return;
  }
  const int n = covariances.n;
  const std::string path = dir + "/CovarReC.dat";
  const std::string confirmation = "The input covariance matrix recalculated has been saved in";
  if (covariances.kept != nullptr) {
    const FloatMatrix& kept = *covariances.kept;
    WriteAndConfirm(path, n, n, [&kept](int i, int j) { return Extended(kept.Get(i, j)); }, confirmation);
    return;
  }
  // The copy is read before the output file is created.
  std::vector<Float> values;
  if (!runprep::ReadLastFile(runprep::kCovarsFile, int64_t{n} * n, "coordinates n", kMatrixNotSaved, values)) return;
  const Extended factor = covariances.variance_factor;
  const size_t row = static_cast<size_t>(n);
  WriteAndConfirm(
      path, n, n,
      [&values, row, factor](int i, int j) {
        const Extended v = values[static_cast<size_t>(i - 1) * row + static_cast<size_t>(j - 1)];
        return v == 0 ? 0.0L : v * factor;
      },
      confirmation);
}
