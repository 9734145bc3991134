// A small hand builder of compiled functions for tests: write the expression as
// a tree of calls and operands, get the instruction list in prefix order
// (instruction 1 the root, arguments numbered left to right, integer
// arguments' constants before the real ones'), as the compiler lays it out.
//
//   using namespace expr_test;
//   CompiledFunction f = Build(Call(kOpAdd, {Call(kOpSin, {X(1)}), Call(kOpMult, {A(1), C(2)})}));
//   InstallFunction(1, f);  // CompiledFunctions[1], MaxInstructionCount
//
// A lone operand becomes one IDEN instruction.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "expr/eval_state.h"
#include "expr/instruction.h"
#include "expr/op_codes.h"

namespace expr_test {

struct Node {
  enum class Kind { kCall, kConstant, kCoordinate, kParameter } kind = Kind::kConstant;
  int opcode = 0;
  int index = 0;
  Extended value = 0.0L;
  std::vector<int32_t> ints;  // integer arguments of a call
  std::vector<Node> args;     // real arguments of a call
};

inline Node X(int i) { return {Node::Kind::kCoordinate, 0, i, 0.0L, {}, {}}; }
inline Node A(int p) { return {Node::Kind::kParameter, 0, p, 0.0L, {}, {}}; }
inline Node C(Extended v) { return {Node::Kind::kConstant, 0, 0, v, {}, {}}; }
inline Node Call(int opcode, std::vector<Node> args = {}, std::vector<int32_t> ints = {}) {
  return {Node::Kind::kCall, opcode, 0, 0.0L, std::move(ints), std::move(args)};
}
// Shorthands for the common calls.
inline Node Op(int opcode, Node a) { return Call(opcode, {std::move(a)}); }
inline Node Op(int opcode, Node a, Node b) { return Call(opcode, {std::move(a), std::move(b)}); }

namespace detail {

inline OperandRef Place(CompiledFunction& f, const Node& n);

inline void Emit(CompiledFunction& f, const Node& call, int at) {
  const size_t n = static_cast<size_t>(at);
  f.Code[n].Opcode = static_cast<uint8_t>(call.opcode);
  for (size_t i = 0; i < call.ints.size() && i < 2; ++i) {
    f.Constants.push_back(ConstantSlot::Integer(call.ints[i]));
    (i == 0 ? f.Code[n].IntArg1 : f.Code[n].IntArg2) = ++f.ConstCount;
  }
  // Nested calls get the following numbers (pre-order). Place may grow Code,
  // so the instruction is addressed by number after each argument.
  for (size_t i = 0; i < call.args.size() && i < 3; ++i) {
    const OperandRef ref = Place(f, call.args[i]);
    (i == 0 ? f.Code[n].Arg1 : i == 1 ? f.Code[n].Arg2 : f.Code[n].Arg3) = ref;
  }
}

inline OperandRef Place(CompiledFunction& f, const Node& n) {
  switch (n.kind) {
    case Node::Kind::kCoordinate:
      return OperandRef::Coordinate(n.index);
    case Node::Kind::kParameter:
      return OperandRef::Parameter(n.index);
    case Node::Kind::kConstant:
      f.Constants.push_back(ConstantSlot::Real(n.value));
      return OperandRef::Constant(++f.ConstCount);
    case Node::Kind::kCall: {
      const int at = ++f.Count;
      f.Code.resize(static_cast<size_t>(f.Count) + 1);
      Emit(f, n, at);
      return OperandRef::Result(at);
    }
  }
  return OperandRef::None();
}

}  // namespace detail

// The compiled form of an expression tree.
inline CompiledFunction Build(const Node& root) {
  CompiledFunction f;
  f.Code.resize(1);       // element 0 unused
  f.Constants.resize(1);  // element 0 unused
  f.Count = 0;
  f.ConstCount = 0;
  if (root.kind == Node::Kind::kCall) {
    detail::Place(f, root);
  } else {
    detail::Place(f, Call(kOpIden, {root}));
  }
  return f;
}

// Makes f function k, as a completed compilation does.
inline void InstallFunction(int k, CompiledFunction f) {
  CompiledFunctions[static_cast<size_t>(k)] = std::move(f);
  NoteCompiledFunction(k);
}

}  // namespace expr_test
