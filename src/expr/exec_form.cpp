#include "expr/exec_form.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "expr/op_codes.h"

namespace {

// The integer argument in constant slot `slot` as the primitives read it: the
// low 16 bits, signed (0 for none).
int16_t IntegerArgument(const CompiledFunction& f, int32_t slot) {
  if (slot <= 0 || static_cast<size_t>(slot) >= f.Constants.size()) return 0;
  return static_cast<int16_t>(static_cast<uint16_t>(f.Constants[static_cast<size_t>(slot)].integer & 0xFFFF));
}

// The exponent c of P(a, c) when c is a constant for which P is the product of
// c factors a (an integer 0 <= c < 13, see PowerOp), else -1.
int ProductExponent(const CompiledFunction& f, const Instruction& ins) {
  if (ins.Opcode != kOpPower || ins.Arg2.kind != OperandKind::kConstant) return -1;
  const size_t c = static_cast<size_t>(ins.Arg2.index);
  if (c >= f.Constants.size()) return -1;
  const Extended b = f.Constants[c].value;
  if (!(b >= 0 && b < 13) || b != std::trunc(b)) return -1;
  return static_cast<int>(b);
}

// The lists of ExecForm::varying_x, varying_a and varying_other.
void FindDependents(const CompiledFunction& f, int count, ExecForm& e) {
  const int nx = e.max_coordinate, na = e.max_parameter;
  // deps[n]: the elements instruction n depends on, as numbers 1..nx for x_i
  // and nx + p for a_p, ascending; always[n]: it depends on every element.
  std::vector<std::vector<int>> deps(static_cast<size_t>(count) + 1);
  std::vector<bool> always(static_cast<size_t>(count) + 1, false);
  for (int n = count; n >= 1; --n) {  // the operands of n have higher numbers
    const Instruction& ins = f.Code[static_cast<size_t>(n)];
    std::vector<int>& d = deps[static_cast<size_t>(n)];
    bool all = ins.Opcode == kOpRandom || ins.Opcode == kOpRand;
    for (const OperandRef* r : {&ins.Arg1, &ins.Arg2, &ins.Arg3}) {
      if (r->kind == OperandKind::kCoordinate) d.push_back(r->index);
      if (r->kind == OperandKind::kParameter) d.push_back(nx + r->index);
      if (r->kind == OperandKind::kResult && r->index > n && r->index <= count) {
        const size_t j = static_cast<size_t>(r->index);
        d.insert(d.end(), deps[j].begin(), deps[j].end());
        all = all || always[j];
      }
    }
    std::sort(d.begin(), d.end());
    d.erase(std::unique(d.begin(), d.end()), d.end());
    always[static_cast<size_t>(n)] = all;
  }
  e.varying_x.assign(static_cast<size_t>(nx) + 1, {});
  e.varying_a.assign(static_cast<size_t>(na) + 1, {});
  e.varying_other.clear();
  for (int n = count; n >= 1; --n) {
    if (always[static_cast<size_t>(n)]) {
      e.varying_other.push_back(n);
      for (auto& list : e.varying_x) list.push_back(n);
      for (auto& list : e.varying_a) list.push_back(n);
      continue;
    }
    for (int v : deps[static_cast<size_t>(n)]) {
      (v <= nx ? e.varying_x[static_cast<size_t>(v)] : e.varying_a[static_cast<size_t>(v - nx)]).push_back(n);
    }
  }
}

// The kReuse... flags of a varying list. position[n] is -1 for every step
// on entry and on return.
std::vector<uint8_t> ReuseOf(const ExecForm& e, const std::vector<int32_t>& list, std::vector<int>& position) {
  std::vector<uint8_t> reuse(list.size(), 0);
  for (size_t j = 0; j < list.size(); ++j) position[static_cast<size_t>(list[j])] = static_cast<int>(j);
  for (size_t i = 0; i < list.size(); ++i) {
    const ExecStep& s = e.steps[static_cast<size_t>(list[i])];
    for (size_t t = 0; t < 3; ++t) {
      const uint8_t kind = s.kind[t];
      const int32_t r = s.index[t];
      if (kind != static_cast<uint8_t>(OperandKind::kResult) && kind != kExecPrevious) continue;
      if (r < 1 || static_cast<size_t>(r) >= position.size() || position[static_cast<size_t>(r)] < 0) continue;
      const size_t j = static_cast<size_t>(position[static_cast<size_t>(r)]);
      if (j + 1 == i) {
        reuse[i] |= static_cast<uint8_t>(kReusePrevious << t);
      } else {
        reuse[j] |= kReuseKeep;  // read further on (or, in no valid form, before it runs)
      }
    }
  }
  if (!list.empty() && list.back() != 1) reuse.back() |= kReuseKeep;
  for (const int32_t n : list) position[static_cast<size_t>(n)] = -1;
  return reuse;
}

void FindReuse(ExecForm& e) {
  std::vector<int> position(e.steps.size(), -1);
  e.reuse_x.clear();
  e.reuse_a.clear();
  for (const auto& list : e.varying_x) e.reuse_x.push_back(ReuseOf(e, list, position));
  for (const auto& list : e.varying_a) e.reuse_a.push_back(ReuseOf(e, list, position));
  e.reuse_other = ReuseOf(e, e.varying_other, position);
}

}  // namespace

void BuildExecForm(CompiledFunction& f) {
  ExecForm& e = f.Exec;
  int count = f.Count;
  count = std::min(count, static_cast<int>(f.Code.size()) - 1);
  count = std::clamp(count, 0, kMaxInstructions);
  e.steps.assign(static_cast<size_t>(count) + 1, ExecStep{});
  e.constants.assign(f.Constants.size(), 0.0L);
  for (size_t c = 0; c < f.Constants.size(); ++c) e.constants[c] = f.Constants[c].value;
  e.draws_random = false;
  e.max_coordinate = 0;
  e.max_parameter = 0;
  for (int n = 1; n <= count; ++n) {
    const Instruction& ins = f.Code[static_cast<size_t>(n)];
    ExecStep& s = e.steps[static_cast<size_t>(n)];
    s.op = ins.Opcode;
    const OperandRef* args[3] = {&ins.Arg1, &ins.Arg2, &ins.Arg3};
    for (int t = 0; t < 3; ++t) {
      const bool previous = args[t]->kind == OperandKind::kResult && args[t]->index == n + 1;
      s.kind[static_cast<size_t>(t)] = previous ? kExecPrevious : static_cast<uint8_t>(args[t]->kind);
      s.index[static_cast<size_t>(t)] = args[t]->IsNone() ? 0 : args[t]->index;
      if (args[t]->kind == OperandKind::kCoordinate) e.max_coordinate = std::max(e.max_coordinate, args[t]->index);
      if (args[t]->kind == OperandKind::kParameter) e.max_parameter = std::max(e.max_parameter, args[t]->index);
    }
    s.n1 = IntegerArgument(f, ins.IntArg1);
    s.n2 = IntegerArgument(f, ins.IntArg2);
    const int exponent = ProductExponent(f, ins);
    if (exponent >= 0) {
      s.op = kExecProductPower;
      s.n1 = static_cast<int16_t>(exponent);
    }
    if (ins.Opcode == kOpRandom || ins.Opcode == kOpRand) e.draws_random = true;
  }
  FindDependents(f, count, e);
  FindReuse(e);
  e.count = f.Count;
  e.code = f.Code.data();
  e.pool = f.Constants.data();
}
