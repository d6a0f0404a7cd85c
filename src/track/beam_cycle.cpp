/*
 * Advances the phase by one physics step, wraps it at the period and shows the line while it is
 * below onSeconds.
 */
#include "track/beam_cycle.h"

#include <cmath>

#include "platform/core/codecs.h"
#include "platform/core/time.h"
#include "platform/render/line_renderer.h"

SKY_REGISTER(BeamCycle) {
  t.Field("onSeconds", &BeamCycle::onSeconds);
  t.Field("offSeconds", &BeamCycle::offSeconds);
  t.Field("phase", &BeamCycle::phase);
}

void BeamCycle::FixedUpdate() {
  float period = onSeconds + offSeconds;
  // A zero period would make fmod return NaN.
  if (period <= 0) return;
  phase = std::fmod(phase + sky::Time::fixedDeltaTime(), period);
  if (auto* line = GetComponent<sky::LineRenderer>()) line->SetEnabled(phase < onSeconds);
}
