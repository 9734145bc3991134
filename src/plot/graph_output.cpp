// Not built yet.
#include "plot/graph_output.h"

void PrintGraph() {}
bool SaveGraphBmp(std::string&) { return false; }
