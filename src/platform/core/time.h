// The game clock. Scaled time drives gameplay, delayed calls and most waits;
// real time drives UI animation and real-time waits.
#pragma once

#include <cstdint>

namespace sky {

struct Time {
  // Scaled seconds of the current frame (the fixed step inside FixedUpdate).
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);  // physics step length, default 0.02
  static float timeScale();
  static void SetTimeScale(float scale);  // one shared value: the last writer wins
  static double time();          // scaled seconds since start
  static double unscaledTime();  // real seconds since start
  static double fixedTime();
  static uint64_t frameCount();
  static float maximumDeltaTime();  // 1/3 s
  static bool inFixedStep();
  // Outside a step: how far (0..1) this frame is from the last physics step
  // to the next; what drawn poses interpolate by.
  static float stepFraction();
  static uint64_t stepCount();  // physics steps begun so far (the current one counts)
};

}  // namespace sky
