/*
 * Holds the shared master volume and a list of enabled listeners, where enabling moves a listener
 * to the back, disabling or destroying it takes it out, and the back entry is the one that hears.
 */
#include "platform/audio/audio_listener.h"

#include "platform/core/codecs.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sky {

namespace {
float g_volume = 1.0f;
// Enabled listeners in the order they were enabled; the last one hears.
std::vector<AudioListener*>& Enabled() {
  static std::vector<AudioListener*> l;
  return l;
}
void Forget(AudioListener* l) {
  auto& v = Enabled();
  v.erase(std::remove(v.begin(), v.end(), l), v.end());
}
}  // namespace

SKY_REGISTER(AudioListener) {}

float AudioListener::volume() { return g_volume; }
// A NaN would pass through std::clamp, so it becomes silence first.
void AudioListener::SetVolume(float v) { g_volume = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

AudioListener* AudioListener::current() { return Enabled().empty() ? nullptr : Enabled().back(); }

void AudioListener::OnEnable() {
  Forget(this);
  Enabled().push_back(this);
}
void AudioListener::OnDisable() { Forget(this); }
AudioListener::~AudioListener() { Forget(this); }

}  // namespace sky
