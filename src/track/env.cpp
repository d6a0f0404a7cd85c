/*
 * Draws one index in Start and uses it for both the weather object and the sky. An empty SkyBoxes
 * list leaves the scene as it is.
 */
#include "track/env.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/render/material.h"
#include "platform/render/render_settings.h"

SKY_REGISTER(env) {
  t.Field("SkyBoxes", &env::SkyBoxes);
  t.Field("WeatherObjects", &env::WeatherObjects);
  t.Field("Lights", &env::Lights);
  t.Field("Sounds", &env::Sounds);
  t.Field("abc", &env::abc);
  t.Field("my", &env::my);
}

void env::Start() {
  if (SkyBoxes.empty()) return;
  // The index must stay below the size, since SkyBoxes[k] is read unchecked.
  int i = sky::Random::Range(0, static_cast<int>(SkyBoxes.size()));
  size_t k = static_cast<size_t>(i);
  if (k < WeatherObjects.size()) {
    if (WeatherObjects[k]) WeatherObjects[k]->SetActive(true);
  } else {
    sky::log::Warn(gameObject()->name, ": env has fewer WeatherObjects than SkyBoxes; sky ", i, " has no weather");
  }
  // An empty entry keeps the sky already set.
  if (SkyBoxes[k]) sky::RenderSettings::skybox = SkyBoxes[k];
}
