/*
 * Asks whether to scale the uncertainties or undo the last scaling, and saves the rescaled input
 * on request. The flag rescaled picks the question and changes with each scaling.
 */
#include "stages/results/recalculate_uncertainties.h"

#include "console/message_box.h"
#include "stages/results/rescaled_input_files.h"

void RecalculateUncertainties(bool& rescaled, Float variance_factor, UncertaintyObjects& objects, std::string& dir) {
  const char answer =
      rescaled ? MessageBox("Do you want to reverse the last multiplication;of all uncertainties by sqrt(chi^2/fd) ?",
                            "No;Yes;No, but save the input uncertainties recalculated", 1)
               : MessageBox("Do you want to multiply all uncertainties by;sqrt(chi^2/fd); where fd is the number of "
                            "freedom degrees?",
                            "No;Yes;Yes, and save the input uncertainties recalculated", 1);
  // Answer '3' scales only in the first question; in the reversal question it means save without
  // reversing.
  if (answer == '2' || (answer == '3' && !rescaled)) {
    const Float f = rescaled ? Float(1 / Extended(variance_factor)) : variance_factor;
    ScaleUncertainties(objects, f);
    rescaled = !rescaled;
  }
  if (answer != '3') return;
  RescaledCovarianceSource source;
  source.n = objects.n;
  source.kept = objects.input_cov_matrix;
  // Both ways to this point leave the objects rescaled, so the multiplication's factor applies,
  // not its reciprocal.
  source.variance_factor = variance_factor;
  SaveRescaledInput(objects.no_covar_matrix, *objects.point_cov_blocks, objects.d, objects.m, source, dir);
}
