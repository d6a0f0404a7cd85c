/*
 * Gives access to the running engine's clock field by field and advances nothing itself.
 */
#include "platform/core/time.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace sky {

namespace {
// Without an engine, reads and writes go to a static clock, whose values are not copied to an
// engine created later.
Engine::Clock& C() {
  static Engine::Clock fallback;
  Engine* e = Engine::TryGet();
  return e ? e->clock : fallback;
}
}  // namespace
float Time::deltaTime() { return C().deltaTime; }
float Time::unscaledDeltaTime() { return C().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return C().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float s) {
  SKY_FAIL_IF(!std::isfinite(s), , "physics step length ", s, " is not finite");
  C().fixedDeltaTime = std::max(0.0001f, s);
}
float Time::timeScale() { return C().timeScale; }
void Time::SetTimeScale(float s) {
  // Checked before the clamp: std::max(0.0f, NaN) yields 0 and would silently stop scaled time,
  // while infinity would pass through.
  SKY_FAIL_IF(!std::isfinite(s), , "time scale ", s, " is not finite");
  C().timeScale = std::max(0.0f, s);
}
double Time::time() { return C().time; }
double Time::unscaledTime() { return C().unscaledTime; }
double Time::fixedTime() { return C().fixedTime; }
uint64_t Time::frameCount() { return C().frame; }
float Time::maximumDeltaTime() { return C().maximumDeltaTime; }
bool Time::inFixedStep() { return C().inFixed; }
float Time::stepFraction() { return C().stepFraction; }
uint64_t Time::stepCount() { return C().steps; }

}  // namespace sky
