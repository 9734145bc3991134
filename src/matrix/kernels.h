// The linear algebra of the least-squares engine on FloatMatrix objects and
// 1-based FloatVectors.
//
// Every element of a result is the Extended sum of the Extended products of its
// Float operands, added in the order of the summation index, and rounded to
// Float when it is stored. Matrices are read through Get and written through
// ElemPtr (a plain stored FloatMatrix is read directly, with the same result).
//
// err: 0 success; 1 a count outside 1..MaxCoords (nothing is read or written);
// 2 singular (InvertLU). A result must be a different object from the operands
// of a product (checked in debug builds).
#pragma once

#include "matrix/float_matrix.h"
#include "matrix/float_vector.h"

// c[i] := a[i] + b[i], i = 1..n.
void VecAdd(const FloatVector& a, const FloatVector& b, FloatVector& c, int n, int& err);
// c[i] := a[i] - b[i], i = 1..n.
void VecSub(const FloatVector& a, const FloatVector& b, FloatVector& c, int n, int& err);
// c[i] := a[i] + b[i] and d[i] := the new c[i] - the old c[i], i = 1..n (four
// distinct vectors): the numbers and the error of d := c, VecAdd(a, b, c),
// VecSub(c, d, d).
void VecAddKeepChange(const FloatVector& a, const FloatVector& b, FloatVector& c, FloatVector& d, int n,
                      int& err);
// out[i] := sum over j = 1..n_cols of M(i, j) v[j], i = 1..n_rows; one ProgressTick.
void MatVec(const FloatMatrix& M, const FloatVector& v, FloatVector& out, int n_rows, int n_cols,
            int& err);
// out[i] := sum over j = 1..n_in of M(j, i) v[j], i = 1..n_out; one ProgressTick.
void MatTVec(const FloatMatrix& M, const FloatVector& v, FloatVector& out, int n_out, int n_in,
             int& err);
// R(i, k) := sum over j = 1..n2 of X(i, j) Y(j, k), i = 1..n1, k = 1..n3;
// one ProgressTick per row.
void MatMul(const FloatMatrix& X, const FloatMatrix& Y, FloatMatrix& R, int n1, int n2, int n3, int& err);
// R := op(X) op(Y) op(Z), op(X) n1 x n2, op(Y) n2 x n3, op(Z) n3 x n4, op the
// transpose when its flag is set. right_first false: each row of op(X) op(Y) is
// formed (rounded to Float) and multiplied by op(Z), one ProgressTick per row;
// true: each column of op(Y) op(Z) is formed and multiplied by op(X), one
// ProgressTick per column.
void TripleProduct(const FloatMatrix& X, const FloatMatrix& Y, const FloatMatrix& Z, FloatMatrix& R, int n1,
                   int n2, int n3, int n4, bool trans_x, bool trans_y, bool trans_z,
                   bool right_first, int& err);
// B := the inverse of the n x n matrix A, by LU decomposition with partial
// pivoting (the first of equally large pivots wins). A is destroyed. Singular
// (a zero pivot column, a last pivot of exactly 0, or a 1 x 1 zero): err 2 and
// B as it was. For n = 1 err is left as it was on success.
void InvertLU(FloatMatrix& A, FloatMatrix& B, int n, int& err);
