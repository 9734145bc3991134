// The condition equations of one iteration: for every function-point
// connection, in the order function by function and each function's points
// as listed, the derivatives by the used parameters (row e of A), by the
// point's coordinates (B) and the function's value (Misclosures[e]), then
// one progress tick.
//
// The equations are formed on all cores in batches: each thread evaluates in
// a context of its own that defers its reports, in blocks of neighbouring
// connections of one function whose points and trial points are evaluated
// together (BlockEvaluation), and the fault flags are tested once per block.
// A block that fails is formed again one equation after the other, each
// tested on its own. An equation that meets a domain error or an arithmetic
// fault (or a stored value out of range) is formed again in the main context, in the order of the equations, with every evaluation checked:
// so the first failing equation in that order is reported, with the same text,
// the same ordinal and the exit handler in place, exactly as when the
// equations are formed one by one. Each equation's numbers do not depend on
// the thread that forms it, so every way gives the same bits.
#pragma once

#include "engine/common_state.h"

// How the equations are formed.
enum class EquationForming {
  kBatched,  // on all cores, a failing equation formed again in the main context
  kOneByOne, // in the main context, every evaluation checked (also for
             // functions that draw random numbers, whose order matters)
};

// The way the next runs take (kBatched; tests compare the two).
extern EquationForming EquationFormingWay;

// Forms the equations of one iteration into A, B and Misclosures. False when
// a domain error stopped the evaluation (EvalError is then set). The main
// context is left as the one-by-one way leaves it: CurrentFunction = nf, the
// coordinates of the last point in XVector, and the result slots of every
// function's last evaluation.
bool FormEquations(CommonState& st);
