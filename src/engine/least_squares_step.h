// One step of the condition-equation least-squares method with errors in all
// coordinates (the Gauss-Helmert model), in the general and the compact
// storage form.
//
// Symbols: A = ParamJacobian (EqCount x rUsed), B = CoordJacobian, S = the input
// covariance of the used coordinates, W = WeightMatrix, N = NormalInverse
// (rUsed x rUsed), w = Misclosures (EqCount), da = ParamCorrections (rUsed),
// v = CoordCorrections (nUsed). Vectors are 1-based FloatVectors.
//
// General form (compact = false): B is EqCount x nUsed (zero outside the block
// of the point of each equation), S is nUsed x nUsed, W is EqCount x EqCount.
// Compact form (compact = true; no entire input covariance matrix and no point
// in two functions): equation e is the equation of used point e, so EqCount =
// mUsed and d = nUsed / EqCount; B is one row (the d derivatives of equation e
// in columns (e-1)d+1..ed), S is a BlockDiagonalMatrix d x nUsed read by its
// stored rows, W is one row (W(1, e) the weight of equation e).
//
// Every sum is formed in extended precision; a value is rounded to Float only
// where it is stored into a matrix element or a vector entry (and, in the
// general ChiSquare, at every addition). The general form skips the columns of
// B that are exactly zero, which gives the same numbers as the full products.
//
// An iteration calls, in this order: FormMisclosure, FormEquationWeights (both
// at once: FormMisclosureAndWeights), (general form, first iteration)
// CheckNonSingular(W), FormInverseNormal, (first iteration)
// CheckNonSingular(N), CheckDiagonalNonNegative(N), SolveParameterStep,
// SolveCoordinateCorrections; then the caller updates the parameters and the
// adjusted coordinates and calls ChiSquare (or takes the sum that
// SolveCoordinateCorrections formed). Every operation
// that answers false has reported its failure (ReportFailure); the run
// then ends without results. An arithmetic fault (overflow of a stored value)
// is a RunTimeError for the exit handler in place. Nothing here destroys A, B, S, W or N: the
// adjusted-point covariances read them after the run.
#pragma once

#include "matrix/float_matrix.h"
#include "matrix/float_vector.h"
#include "platform/base/float.h"

// On entry w holds the function values F of the equations; afterwards the
// misclosures w := B v - F (v = the corrections of the previous iteration).
void FormMisclosure(const FloatMatrix& B, const FloatVector& v, FloatVector& w, int eq_count,
                    int n_used, bool compact);

// W := (B S B^T)^-1. False after the "Unsuitably formulated problem" report
// when B S B^T is singular, as it is when every coordinate of an equation is
// exact (general form: the inversion finds it singular, W is then as it was;
// compact form: an equation's b S b^T is exactly 0). W must not be used then.
bool FormEquationWeights(const FloatMatrix& B, const FloatMatrix& S, FloatMatrix& W, int eq_count,
                         int n_used, bool compact);

// FormMisclosure, then FormEquationWeights, with their outcome (in the
// compact form in one loop over the equations).
bool FormMisclosureAndWeights(const FloatMatrix& B, const FloatVector& v, FloatVector& w, const FloatMatrix& S,
                              FloatMatrix& W, int eq_count, int n_used, bool compact);

// N := (A^T W A)^-1 in both forms; false after the "Unsuitably formulated
// problem" report when A^T W A is singular (N is then as it was).
bool FormInverseNormal(const FloatMatrix& A, const FloatMatrix& W, FloatMatrix& N, int eq_count,
                       int r_used, bool compact);

// da := N A^T W w.
void SolveParameterStep(const FloatMatrix& A, const FloatMatrix& W, const FloatMatrix& N, const FloatVector& w,
                        FloatVector& da, int eq_count, int r_used, bool compact);

// v := S B^T W (w - A da). In the compact form with chi2_sum given, the
// equations' loop also forms the sum of ChiSquare over the new v; true when
// it did (ChiSquare would then give chi2 = Float(*chi2_sum), provided W, B and
// v are left as they are).
bool SolveCoordinateCorrections(const FloatMatrix& A, const FloatMatrix& B, const FloatMatrix& S, const FloatMatrix& W,
                                const FloatVector& w, const FloatVector& da, FloatVector& v,
                                int eq_count, int n_used, int r_used, bool compact, Extended* chi2_sum = nullptr);

// chi2 := (B v)^T W (B v), with the new corrections v.
void ChiSquare(const FloatMatrix& W, const FloatMatrix& B, const FloatVector& v, Float& chi2, int eq_count,
               int n_used, bool compact);

// False after the "Unsuitably formulated problem" report when the square
// matrix M is singular: a 1 x 1 matrix whose element is 0, or a larger one in
// which the elimination of Determinant meets a pivot of exactly 0. (The
// product of the pivots is not consulted: it can overflow or underflow for a
// large, well-posed problem.)
bool CheckNonSingular(const FloatMatrix& M);

// False after the "Iteration divergent." report at the first negative
// diagonal element of the square matrix M (no further element is read).
bool CheckDiagonalNonNegative(const FloatMatrix& M);

// The determinant of the n x n matrix T (n >= 2) by Gaussian elimination with
// complete pivoting on T itself (T is overwritten); the first largest element
// in row order is the pivot. 0 when a pivot is exactly 0.
Extended Determinant(int n, FloatMatrix& T);

// The elimination of Determinant: true when no pivot is exactly 0; `sign` is
// the sign of the row and column exchanges, the pivots are left on the
// diagonal of T.
bool EliminateWithCompletePivoting(int n, FloatMatrix& T, int& sign);

// The report of a singular system (ReportFailure: on the screen the falling
// tones and the box "Error!!!;Unsuitably formulated problem.;..." with the
// single option "Press").
void ReportUnsuitableProblem();
