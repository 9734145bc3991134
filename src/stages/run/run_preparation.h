// The preparation of a run on the screen: the storage form, the values read
// back from "LAST", the memory plan with its messages, then the objects of the
// run (engine/run_objects.h).
//
// The entire input covariance matrix is kept in memory for the whole life of
// the problem (it is not released by a run), so every run uses the values as
// they were entered; it is read back from "LAST/covars.dat" only when some
// stage has released it (CovarMatrixReleased).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "matrix/float_matrix.h"
#include "matrix/int_matrix.h"
#include "platform/base/float.h"

enum class PreparationOutcome {
  kReady,      // the run objects are in place; the iteration may start
  kRefused,    // the memory plan refused the run (its messages are on the screen)
  kFileError,  // a file of "LAST" was missing or damaged (reported in a box)
};

// Steps up to the renumbering; the iteration menu and the progress line are the
// run stage's. run_exists: the objects of a previous run are kept;
// values_fresh: initial values were entered since the last "Func", "Which" or
// run (otherwise they are read from "LAST/params.dat" for a new run, or taken
// from CommonState::InitialValues when that copy could not be written).
PreparationOutcome PrepareRun(bool run_exists, bool values_fresh);

// The entire input covariance matrix is used but not in memory, so it must be
// read back from "LAST/covars.dat".
bool InputCovarianceNeedsReadBack();

// The n x n input covariance matrix read back from "LAST/covars.dat" (row 1
// first, each value rounded to Float). A missing or damaged file is reported
// in a box that names it and ends with the line `consequence`; the answer is
// then empty.
std::unique_ptr<FloatMatrix> ReadBackInputCovariances(const std::string& consequence);

namespace runprep {

// The files read back from "LAST".
inline const std::string kParamsFile = "LAST/params.dat";
inline const std::string kCovarsFile = "LAST/covars.dat";

// Reads `count` values of a file of "LAST" by the data-file reading rules. A
// file that is missing, unreadable, of a wrong form or of another size (`what`
// names the size it must fit, "coordinates n") is reported in a box that names
// it and ends with the line `consequence`; false then.
bool ReadLastFile(const std::string& file, int64_t count, const std::string& what, const std::string& consequence,
                  std::vector<Float>& values);

}  // namespace runprep
