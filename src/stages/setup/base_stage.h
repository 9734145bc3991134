// The "Base" stage: the problem sizes d, m, nf and r and their file
// "basedata.dat" (the four numbers d m nf r with single blanks, no line end).
#pragma once

#include <string>

// Limits of the base data (the true products, no 16-bit wrap).
// Answers the error text of the first limit that fails, empty when all hold.
std::string BaseDataRangeError(int d, int m, int nf, int r);

// EnterBaseData(m, n, r, nf, user_dir): takes the base data from the keyboard,
// "LAST/basedata.dat", the user directory or any file, checks their limits,
// writes the copy in "LAST" and offers to save them in the user directory.
// True with m, n = m*d, r and nf set (the caller derives d = n / m); false when
// the user gave the stage up, with m, n, r, nf and user_dir as on entry.
bool EnterBaseData(int& m, int& n, int& r, int& nf, std::string& user_dir);

// The text of "basedata.dat".
std::string BaseDataFileText(int d, int m, int nf, int r);
