// Not built yet.
#include "plot/draw_graph.h"

void DrawGraphAndWait(PlotState&, const PlotInput&, const PlotSettingsRecord&) {}
