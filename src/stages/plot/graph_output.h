// The two outputs of a graph on the screen: the printer and the picture file.
#pragma once

#include <string>

// Prints the graph on the best ready printer, or says what is wrong with it
// in a box over the graph.
void PrintGraph();

// Saves the graph as "plotNNN.bmp" (the first number free in the current and
// in the user directory) and reports the path in a box over the graph; true
// once the file is written.
bool SaveGraphBmp(std::string& user_dir);
