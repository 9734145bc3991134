#include "stages/setup/errs_stage.h"

#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/message_box.h"
#include "console/user_dir.h"
#include "platform/crt.h"
#include "stages/setup/covariance_matrix.h"
#include "stages/setup/errors_dialog.h"
#include "stages/setup/table_dialog.h"

namespace {

// The report of too little memory for the entire matrix; the quit question
// follows. Returns when the user does not quit.
void ReportMatrixMemory(uint64_t free_bytes, int64_t demand) {
  HideMouse();
  const uint8_t attr = crt::TextAttr();
  crt::TextColor(4);
  crt::TextBackground(7);
  crt::WriteLn("     Covariance Matrix  Error !!!");
  crt::WriteLn(" The available memory (" + std::to_string(free_bytes) + ") is to little for the program ( >" +
               std::to_string(demand) + ").");
  crt::Write("Press Enter");
  ShowMouse();
  ReadTypedLine(76);
  HideMouse();
  crt::GotoXY(1, crt::WhereY() - 1);
  crt::ClrEol();
  crt::SetTextAttr(attr);
  crt::TextColor(0);
  ShowMouse();
  ConfirmQuit();
}

// Copies the d x n strip of one block matrix into another of the same shape.
void CopyBlocks(BlockDiagonalMatrix& from, BlockDiagonalMatrix& to, int d, int n) {
  if (to.Rows() != d || to.Cols() != n) to.Init(d, n);
  for (int i = 1; i <= d; ++i) {
    for (int j = 1; j <= n; ++j) *to.StoredElemPtr(i, j) = from.StoredGet(i, j);
  }
}

}  // namespace

bool EnterPointErrors(int d, int m, int n, BlockDiagonalMatrix& blocks, std::unique_ptr<FloatMatrix>& input_cov,
                      bool& no_covar_matrix, [[maybe_unused]] bool entire_matrix_exists,
                      std::string& user_dir) {
  // An existing entire matrix is never written over: a new one is read beside
  // it, so the memory test is made whether one exists or not.
  const std::string saved_dir = user_dir;
  // The dialogs fill new objects; the caller's reach them only when the stage completes.
  BlockDiagonalMatrix work(d, n);
  std::unique_ptr<FloatMatrix> matrix;
  TableSave errors_save, correls_save;
  bool uncertainties_mode = true;
  bool also_correlations = false;
  for (bool ask_mode = true;;) {
    if (ask_mode) {
      char answer = MessageBox("Enter",
                               "measuring uncertainties only;also correlation coefficients;"
                               "entire covariance matrix;   (if different points are correlated)",
                               -1);
      if (answer == 'X') {
        user_dir = saved_dir;
        return false;
      }
      if (answer == '4') answer = '3';
      uncertainties_mode = answer != '3';
      also_correlations = answer == '2';
      ask_mode = false;
    }
    if (!uncertainties_mode) {
      // The matrix is read into a new object, so an existing one stays as it
      // is until a new one is accepted; that needs room for the new one too.
      const int64_t demand = CovarianceMatrixBytes(n);
      const uint64_t free_bytes = crt::FreeMemory();
      if (static_cast<uint64_t>(demand) > free_bytes) {
        ReportMatrixMemory(free_bytes, demand);
        ask_mode = true;  // no matrix can be made: the way is chosen again
        continue;
      }
      matrix = std::make_unique<FloatMatrix>(n, n);
      if (!EnterCovarianceMatrix(d, n, *matrix, uncertainties_mode, also_correlations, user_dir)) {
        user_dir = saved_dir;
        return false;
      }
      if (!uncertainties_mode) break;  // accepted
      matrix.reset();
      continue;
    }
    work.Init(d, n);  // every block element 0
    EnterUncertainties(m, n, work, uncertainties_mode, user_dir, errors_save);
    if (uncertainties_mode && also_correlations) {
      if (!EnterCorrelations(m, n, work, uncertainties_mode, user_dir, correls_save)) {
        user_dir = saved_dir;
        return false;
      }
    }
    if (uncertainties_mode) break;
  }
  if (uncertainties_mode) {
    SaveTable(errors_save, user_dir);
    if (also_correlations) SaveTable(correls_save, user_dir);
    for (int p = 1; p <= m; ++p) {
      const int base = (p - 1) * d;
      if (also_correlations) {
        for (int i = 1; i < d; ++i) {
          for (int j = i + 1; j <= d; ++j) {
            const Extended c = Extended(work.Get(base + i, base + j)) * Extended(work.Get(base + i, base + i)) *
                               Extended(work.Get(base + j, base + j));
            *work.ElemPtr(base + i, base + j) = Float(c);
            *work.ElemPtr(base + j, base + i) = work.Get(base + i, base + j);
          }
        }
      }
      for (int i = 1; i <= d; ++i) {
        const Extended s = work.Get(base + i, base + i);
        *work.ElemPtr(base + i, base + i) = Float(s * s);
      }
    }
    input_cov.reset();  // an entire matrix of an earlier stage is no longer used
  } else {
    for (int p = 1; p <= m; ++p) {
      const int base = (p - 1) * d;
      for (int i = 1; i <= d; ++i) {
        for (int j = 1; j <= d; ++j) *work.ElemPtr(base + i, base + j) = matrix->Get(base + i, base + j);
      }
    }
    input_cov = std::move(matrix);
  }
  CopyBlocks(work, blocks, d, n);
  no_covar_matrix = uncertainties_mode;
  return true;
}
