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
};

}  // namespace sky
