// The "Init" stage: the initial values of the parameters, typed for the used
// parameters or read for all r from "params.dat", listed, and kept in the
// user directory and in "LAST".
#pragma once

#include <string>
#include <vector>

#include "matrix/float_vector.h"

// The text of "params.dat": r lines, each the scientific text of a value in
// the Float field width, ended with CR LF.
std::string ParamsFileText(int r, const FloatVector& values);

// EnterInitialValues(r, r_used, param_list, values, user_dir): values is
// 1-based (values[1..r]); param_list[1..r_used] the used parameters. From the
// keyboard only the used parameters are asked for, the others keep what the
// caller put there; a file gives all r. True when the values were taken (and
// offered for saving and copied to "LAST"); false when the user gave the stage
// up, with values and user_dir as on entry. in_last_folder (when given) tells
// whether "LAST/params.dat" holds the values afterwards (false when the copy
// could not be written).
bool EnterInitialValues(int r, int r_used, const std::vector<int>& param_list, FloatVector& values,
                        std::string& user_dir, bool* in_last_folder = nullptr);
