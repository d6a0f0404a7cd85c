#include "ads/fire_base_init.h"

#include "platform/analytics/analytics.h"
#include "platform/core/codecs.h"
#include "platform/core/log.h"

SKY_REGISTER(FireBaseInit) {}

// The sink's check is immediate on this platform, so its result is handled
// right here on the main thread.
void FireBaseInit::Start() {
  if (sky::Analytics::dependenciesOk())
    sky::log::Debug("analytics: ready");
  else
    sky::log::Error("analytics: could not resolve all dependencies: ", sky::Analytics::status());
}
