/*
 * Fills the bar in Update while a coroutine keeps the time, with coolingDown as the flag between
 * them. OnEnable resets both, so the overlay can be shown again.
 */
#include "flow/loadingscreen1.h"

#include "platform/core/codecs.h"
#include "platform/core/time.h"
#include "platform/ui/slider.h"

SKY_REGISTER(loadingscreen1) {
  t.Field("loadingBar", &loadingscreen1::loadingBar);
  t.Field("waitTime", &loadingscreen1::waitTime);
}

namespace {
// With waitTime at 10 the bar gains 0.26 a second and is full after about 3.85 s.
constexpr float kFillPerWait = 2.6f;    // bar gained per second is this / waitTime
constexpr float kTickSeconds = 0.5f;    // real time: ends even while paused
}  // namespace

void loadingscreen1::OnEnable() {
  waitTime = 10;
  StartCoroutine(StartCountdown());
  coolingDown = true;
  if (loadingBar) loadingBar->SetValue(0);
}

void loadingscreen1::Update() {
  if (coolingDown && loadingBar)
    loadingBar->SetValue(loadingBar->value + kFillPerWait / waitTime * sky::Time::deltaTime());
}

sky::Routine loadingscreen1::StartCountdown() {
  // Eight ticks take 10 down to 2, about 4 s, just after the bar fills at normal speed.
  currCountdownValue = 10;
  do {
    co_await sky::wait::RealSeconds(kTickSeconds);
    currCountdownValue -= 1;
  } while (currCountdownValue > 2);
  coolingDown = false;
  if (gameObject()->name != "MainLoading") gameObject()->SetActive(false);
  co_await sky::wait::NextFrame();
}
