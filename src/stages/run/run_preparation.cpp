#include "stages/run/run_preparation.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "console/console.h"
#include "console/message_box.h"
#include "engine/common_state.h"
#include "engine/memory_plan.h"
#include "engine/run_objects.h"
#include "expr/eval_state.h"
#include "platform/crt.h"
#include "platform/file_io.h"
#include "stages/file_work.h"
#include "stages/memory_plan_report.h"
#include "text/data_file_reader.h"

namespace runprep {

bool ReadLastFile(const std::string& file, int64_t count, const std::string& what, const std::string& consequence,
                  std::vector<Float>& values) {
  std::string bytes;
  std::string text;
  bool read = false;
  ReadOutcome outcome = ReadOutcome::kOk;
  RunFileWork([&] {
    read = fileio::ReadBytes(file, bytes, FileWorkTick());
    if (read) outcome = ReadFloatValues(bytes, count, values, FileWorkTick());
  });
  if (!read) {
    text = "Error!!!;The file;" + file + ";is missing or cannot be read.";
  } else {
    if (outcome == ReadOutcome::kOk) return true;
    text = outcome == ReadOutcome::kFormError
               ? "Error !!!;Unsuitable data form in file;" + file
               : "Error !!!  The data in file;" + file + ";does not fit to the number of " + what + ".";
  }
  MessageBox(text + ";" + consequence, "Press", 2);
  return false;
}

}  // namespace runprep

namespace {

// The run does not start without its files of "LAST".
const std::string kRunNotStarted = "The approximation is not started.";

}  // namespace

bool InputCovarianceNeedsReadBack() {
  const CommonState& st = State();
  return !st.NoCovarMatrix && (st.CovarMatrixReleased || !st.InputCovMatrix);
}

std::unique_ptr<FloatMatrix> ReadBackInputCovariances(const std::string& consequence) {
  const CommonState& st = State();
  std::vector<Float> values;
  if (!runprep::ReadLastFile(runprep::kCovarsFile, int64_t{st.n} * st.n, "coordinates n", consequence, values)) return nullptr;
  auto matrix = std::make_unique<FloatMatrix>(st.n, st.n);
  size_t next = 0;
  for (int i = 1; i <= st.n; ++i) {
    for (int j = 1; j <= st.n; ++j) *matrix->ElemPtr(i, j) = values[next++];
  }
  return matrix;
}

PreparationOutcome PrepareRun(bool run_exists, bool values_fresh) {
  CommonState& st = State();
  const bool new_run = !run_exists;

  NewLine();
  st.CompactMode = CompactFormApplies(st);

  // Both files of "LAST" are read before anything changes, so a damaged file
  // leaves the state as it was.
  std::vector<Float> params;
  const bool read_params = new_run && !values_fresh;
  if (read_params && st.InitialValuesOnlyInMemory) {
    // Their copy in "LAST" could not be written: the values entered are used.
    params.assign(st.InitialValues.begin() + 1, st.InitialValues.begin() + 1 + st.r);
  } else if (read_params && !runprep::ReadLastFile(runprep::kParamsFile, st.r, "parameters r", kRunNotStarted, params)) {
    return PreparationOutcome::kFileError;
  }
  std::unique_ptr<FloatMatrix> read_back;
  if (InputCovarianceNeedsReadBack()) {
    read_back = ReadBackInputCovariances(kRunNotStarted);
    if (!read_back) return PreparationOutcome::kFileError;
  }
  if (read_params) {
    for (int k = 1; k <= st.r; ++k) AVector[static_cast<size_t>(k)] = params[static_cast<size_t>(k - 1)];
  }
  if (read_back) {
    // Kept from now on, like an entered matrix.
    st.InputCovMatrix = std::move(read_back);
    st.CovarMatrixReleased = false;
  }
  const auto plan_memory = [&st](const PlanSizes& sizes) {
    // The input matrix stays in memory, so the free memory the platform
    // reports already excludes it: nothing is added for its release.
    st.FreeBytes = static_cast<int64_t>(crt::FreeMemory());
    st.BaseArrayBytes = 0;
    st.PointLimits.p1 = 1;
    return ReportMemoryPlan(st.BaseMemoryMode, sizes, 0, st.FreeBytes, st.PointLimits, st.NoCovarMatrix,
                            st.CompactMode, 4);
  };
  return PrepareRunObjects(st, run_exists, plan_memory) ? PreparationOutcome::kReady : PreparationOutcome::kRefused;
}
