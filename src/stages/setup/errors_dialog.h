// The uncertainty and correlation-coefficient dialogs of the "Errs" stage.
//
// Both take their values into the point blocks of the input covariance
// (`blocks`, the d x n strip of a BlockDiagonalMatrix): the uncertainty s_g of
// coordinate g at (g, g), not squared; the coefficient r_ij of point p at
// ((p-1)d + i, (p-1)d + j), i < j. They write the blocks only when they
// complete with uncertainties_mode still true; otherwise the blocks are as on
// entry. Their files are not written by the dialogs: `save` receives the
// accepted table and the caller passes it to SaveTable once the whole
// uncertainty dialog (with the coefficients, when asked for) has completed, so
// that a dialog given up later leaves no file of it behind.
#pragma once

#include <string>

#include "matrix/float_matrix.h"
#include "stages/setup/table_dialog.h"

// EnterUncertainties(m, n, blocks, uncertainties_mode, user_dir, save): sets
// uncertainties_mode := true on entry; "-> covariance matrix ?" sets it false
// and returns at once (nothing taken, save not pending). Its menu cannot be
// left with Esc (Esc asks whether to quit the program), so the result is
// always true.
bool EnterUncertainties(int m, int n, BlockDiagonalMatrix& blocks, bool& uncertainties_mode, std::string& user_dir,
                        TableSave& save);

// EnterCorrelations(m, n, blocks, uncertainties_mode, user_dir, save): the same
// contract for the coefficients; Esc in its menu returns false (blocks,
// user_dir as on entry, save not pending).
bool EnterCorrelations(int m, int n, BlockDiagonalMatrix& blocks, bool& uncertainties_mode, std::string& user_dir,
                       TableSave& save);
