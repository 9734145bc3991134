// The covariance matrix files: "parcovar.dat" (the fitted parameters) and
// "pntcovar.dat" (the adjusted points), saved after a question into the user
// directory, every element read through FloatMatrix::Get so that stored,
// block and on-demand forms are written alike. Lines end with CR LF.
#pragma once

#include <functional>
#include <string>

#include "matrix/float_matrix.h"

// Groups = 0: the parameter file with n = PerGroup; otherwise the
// adjusted-point file with n = PerGroup * Groups. dir is the user directory,
// asked for first when none is named.
void SaveCovariances(int per_group, int groups, const FloatMatrix& cov, std::string& dir);

// One element of a covariance file, with W the scientific field width of Float:
// a nonzero x is its scientific text in W characters with the exponent cut to
// two digits (W - 2 characters); an exponent of three digits, only in the
// 8-byte build, keeps them (W - 1 characters); exactly 0 is W - 7 blanks, "0"
// and 5 blanks (W - 1). The separating blank is not included.
std::string CovarianceItem(Extended x);

// Writes a file of items to path, atomically and piece by piece (a matrix of
// thousands of points is far larger as text than in memory): the title line
// unless title is empty, then `rows` lines of CovarianceItem(item(i, j)) for
// j = 1..cols, each item followed by one blank, lines ended by CR LF. False
// when the file could not be written (`reason` then gets the system's reason);
// the target is then as it was. A non-empty tick is called after every MiB.
bool WriteItemFile(const std::string& path, const std::string& title, int rows, int cols,
                   const std::function<Extended(int i, int j)>& item, std::string* reason = nullptr,
                   const std::function<void()>& tick = {});
