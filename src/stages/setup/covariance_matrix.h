// The entire input covariance matrix of all n coordinates: read from
// "covars.dat" (or "LAST", or any file), checked, and written with three
// significant digits.
#pragma once

#include <cstdint>
#include <string>

#include "matrix/float_matrix.h"
#include "text/data_file_reader.h"

// Bytes the n x n matrix takes: n^2 times the size of Float.
int64_t CovarianceMatrixBytes(int n);

// The text of one value of "covars.dat": "        0" for 0, else the
// scientific text with three significant digits and a two-digit exponent
// (three digits when the exponent needs them): 1500 -> " 1.50E+03".
std::string CovarianceValueText(Extended x);

// The text of "covars.dat": for each row one line of n values, each followed
// by one blank, lines ended with CR LF.
// A non-empty tick is called after every MiB of text.
std::string CovarianceFileText(int n, FloatMatrix& m, const WorkTick& tick = {});

// Writes that text to file_name (atomically); false after the failure message.
bool WriteCovarianceFile(int n, FloatMatrix& m, const std::string& file_name);

// Reads n^2 values row by row from the text into m (n x n, built by the
// caller), with the count rule; a form error wins over a count error. A
// non-empty tick is called after every MiB of text.
ReadOutcome ReadCovarianceValues(const std::string& bytes, int n, FloatMatrix& m, const WorkTick& tick = {});

// The checks of a matrix read without error: the first negative diagonal
// element, then the first asymmetric pair (i < j). Empty when the matrix has
// no formal defects, else the error text that ends with the request for
// another source.
std::string CovarianceDefect(int n, FloatMatrix& m, const std::string& file_name);

// EnterCovarianceMatrix(d, n, m, uncertainties_mode, also_correlations,
// user_dir): fills m (n x n) from a file chosen in its menu. False when the
// user gave it up. True either with the matrix accepted (uncertainties_mode
// unchanged), or with uncertainties_mode := true when the user switched back
// to uncertainties (also_correlations tells whether with coefficients; that
// switch is offered only for d = 2). An accepted matrix is offered for saving
// as the user directory's "covars.dat" and copied to "LAST".
bool EnterCovarianceMatrix(int d, int n, FloatMatrix& m, bool& uncertainties_mode, bool& also_correlations,
                           std::string& user_dir);
