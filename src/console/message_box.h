// The program's one dialog: a framed box centred on the screen with lines of
// text and a column of options, and the quit confirmation.
#pragma once

#include <cstdint>
#include <string>

// Text and Options are ";"-separated lists of at most 10 pieces of at most 76
// characters. Code is 1, 2, -1 or -2: its absolute value picks the colours, its
// sign what Esc does. Answers the chosen option's digit ("1" for the first, ":"
// for a tenth), "X" for Esc under a negative code, "0" for an empty option
// list; under a positive code Esc asks the quit question and shows the box
// again. While a graph is shown, the text goes to a graphics box and the
// answer is "1".
char MessageBox(const std::string& text, const std::string& options, int code);

// Shows text in a box drawn on the graphics screen and waits for a key or the
// left mouse button.
void GraphMessage(const std::string& text, int char_size);

// One piece of a box's text that holds at most 76 characters: a longer text
// (a long path) keeps its end after "...".
std::string MessageLine(const std::string& s);

// Asks whether to quit; ends the program (ProgramExit{0}) on "Yes", returns on
// "No".
void ConfirmQuit();

