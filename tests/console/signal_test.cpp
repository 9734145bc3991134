// The signal melodies, read from the tone log of a headless session.
#include <gtest/gtest.h>

#include <cmath>

#include "console/console.h"
#include "platform/base/exit_handler.h"
#include "platform/headless/headless.h"

namespace {

int TotalToneMs(const std::vector<headless::Tone>& tones) {
  int sum = 0;
  for (const auto& t : tones) sum += t.ms;
  return sum;
}

}  // namespace

// Reference frequencies: f0 * q^(k-1) computed by hand (1000 * 1.0028 = 1002.8,
// 1000 * 1.0028^2 = 1005.608, 1000 * 1.0028^39 = 1115.215).
TEST(PlaySignal, RisingMelodyHasFortyTonesFromThousandHertz) {
  headless::Session s;
  const uint64_t t0 = s.NowMs();
  PlaySignal(Melody::kRising);
  const auto& tones = s.Tones();
  ASSERT_EQ(tones.size(), 40u);
  EXPECT_EQ(tones[0].hz, 1000);
  EXPECT_EQ(tones[0].ms, 50);
  EXPECT_EQ(tones[1].hz, 1003);
  EXPECT_EQ(tones[1].ms, 45);
  EXPECT_EQ(tones[2].hz, 1006);
  EXPECT_EQ(tones[39].hz, 1115);
  EXPECT_EQ(tones[39].ms, 1);  // Round(50 * 0.9^39) = Round(0.82)
  for (size_t k = 1; k < tones.size(); ++k) {
    EXPECT_GE(tones[k].hz, tones[k - 1].hz);
    EXPECT_LE(tones[k].ms, tones[k - 1].ms);
  }
  // Each tone is followed by a pause of twice its length (each rounded on its
  // own, so up to a millisecond apart per tone); the whole lasts about 1.5 s.
  const int elapsed = static_cast<int>(s.NowMs() - t0);
  const int sounding = TotalToneMs(tones);
  EXPECT_NEAR(elapsed - sounding, 2 * sounding, 40);
  EXPECT_NEAR(elapsed, 1480, 40);
}

// 600 * 0.9944 = 596.64, 600 * 0.9944^2 = 593.299, 600 * 0.9944^39 = 481.986.
TEST(PlaySignal, FallingMelodyHasFortyTonesFromSixHundredHertz) {
  headless::Session s;
  PlaySignal(Melody::kFalling);
  const auto& tones = s.Tones();
  ASSERT_EQ(tones.size(), 40u);
  EXPECT_EQ(tones[0].hz, 600);
  EXPECT_EQ(tones[0].ms, 50);
  EXPECT_EQ(tones[1].hz, 597);
  EXPECT_EQ(tones[1].ms, 45);
  EXPECT_EQ(tones[2].hz, 593);
  EXPECT_EQ(tones[39].hz, 482);
  for (size_t k = 1; k < tones.size(); ++k) EXPECT_LE(tones[k].hz, tones[k - 1].hz);
}

// The melody is the caller's choice; the run-time exit code does not change it.
TEST(PlaySignal, MelodyDoesNotDependOnExitCode) {
  headless::Session s;
  ExitCode = 200;
  PlaySignal(Melody::kRising);
  ExitCode = 0;
  PlaySignal(Melody::kFalling);
  const auto& tones = s.Tones();
  ASSERT_EQ(tones.size(), 80u);
  EXPECT_EQ(tones[0].hz, 1000);
  EXPECT_EQ(tones[40].hz, 600);
}
