// Not built yet: only the dimension test.
#include "plot/plot_graph.h"

#include "console/message_box.h"
#include "plot/plot_settings.h"

void PlotGraph(const PlotInput& in) {
  if (in.d != 2) {
    PlotSettings().RangeSetting = MessageBox("Sorry, the number of dimensions is different from 2.", "OK", 1);
    return;
  }
}
