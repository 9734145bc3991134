// RANDOM and RAND: the run time's linear congruential generator, one global
// seed from 0, never reseeded.
#include "expr/random.h"

#include "expr/expr_test_support.h"

namespace expr_test {
namespace {

class RandomTest : public ExprTest {
 protected:
  void SetUp() override {
    ExprTest::SetUp();
    saved_seed_ = RandSeed;
  }
  void TearDown() override {
    RandSeed = saved_seed_;
    ExprTest::TearDown();
  }
  uint32_t saved_seed_ = 0;
};

TEST_F(RandomTest, SequenceFromSeedZero) {
  // S := S * 134775813 + 1 mod 2^32 from 0: 1, 134775814, 3698175007, 870078620.
  RandSeed = 0;
  EXPECT_EQ(Eval(Call(kOpRandom)), 0.5L + 1.0L / 4294967296.0L);  // (1 + 2^31) / 2^32
  EXPECT_EQ(RandSeed, 1u);
  EXPECT_EQ(Eval(Call(kOpRand, {}, {10})), 0.0L);  // 134775814 * 10 / 2^32 = 0.31
  EXPECT_EQ(Eval(Call(kOpRandom)), 1550691359.0L / 4294967296.0L);  // 3698175007 - 2^31
  EXPECT_EQ(Eval(Call(kOpRand, {}, {10})), 2.0L);  // 870078620 * 10 / 2^32 = 2.03
  EXPECT_EQ(RandSeed, 870078620u);
}

TEST_F(RandomTest, RandomStaysBelowOne) {
  RandSeed = 3445665382u;  // the next seed is 7FFFFFFFh, the largest signed value
  const Extended v = Eval(Call(kOpRandom));
  EXPECT_LT(v, 1.0L);
  EXPECT_EQ(v, 1.0L - 1.0L / 4294967296.0L);
  for (int i = 0; i < 20000; ++i) {
    const Extended r = Eval(Call(kOpRandom));
    ASSERT_GE(r, 0.0L);
    ASSERT_LT(r, 1.0L);
  }
}

TEST_F(RandomTest, RandRanges) {
  RandSeed = 1298181734u;  // the next seed is FFFFFFFFh
  EXPECT_EQ(Eval(Call(kOpRand, {}, {65535})), 65534.0L);
  bool seen[10] = {};
  for (int i = 0; i < 2000; ++i) {
    const Extended r = Eval(Call(kOpRand, {}, {10}));
    ASSERT_GE(r, 0.0L);
    ASSERT_LE(r, 9.0L);
    ASSERT_EQ(r, std::trunc(r));
    seen[static_cast<int>(r)] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(Eval(Call(kOpRand, {}, {1})), 0.0L);
    EXPECT_EQ(Eval(Call(kOpRand, {}, {0})), 0.0L);
    EXPECT_EQ(Eval(Call(kOpRand, {}, {65536})), 0.0L);  // low 16 bits 0: as n = 0
  }
}

TEST_F(RandomTest, EveryDrawAdvancesTheSeedOnce) {
  RandSeed = 0;
  Eval(Call(kOpRand, {}, {0}));  // n = 0 still draws
  EXPECT_EQ(RandSeed, 1u);
  Eval(Op(kOpAdd, Call(kOpRandom), Call(kOpRand, {}, {7})));
  EXPECT_EQ(RandSeed, 3698175007u);
}

}  // namespace
}  // namespace expr_test
