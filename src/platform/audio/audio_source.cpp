/*
 * Keeps each source's play state and leaves the sounding part to the sound service when one is
 * open. The position is offset_ plus the real time since startedAt_ scaled by pitch, so a source
 * can play, loop, pause and finish with no device; while it plays on a voice, the voice is asked
 * instead. The two values must be set together, since Sync may start a voice from them. One-shots
 * carry their own end times, and Stop, Pause and UnPause act on them too.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_service.h"
#include "platform/core/codecs.h"
#include "platform/core/time.h"

namespace sky {

SKY_REGISTER(AudioSource) {
  t.Field("clip", &AudioSource::clip);
  t.Field("volume", &AudioSource::volume_);
  t.Field("pitch", &AudioSource::pitch);
  t.Field("loop", &AudioSource::loop);
  t.Field("playOnAwake", &AudioSource::playOnAwake);
  t.Field("spatialBlend", &AudioSource::spatialBlend);
  t.Field("mute", &AudioSource::mute);
  t.Field("minDistance", &AudioSource::minDistance);
  t.Field("maxDistance", &AudioSource::maxDistance);
  t.Method("Play", &AudioSource::Play);
  t.Method("Stop", &AudioSource::Stop);
  t.Method("Pause", &AudioSource::Pause);
  t.Method("UnPause", &AudioSource::UnPause);
}

std::vector<AudioSource*>& AudioSource::All() {
  static std::vector<AudioSource*> all;
  return all;
}

AudioSource::AudioSource() { All().push_back(this); }

AudioSource::~AudioSource() {
  // The voices must go back while the handles in this object still exist.
  if (AudioService* svc = AudioService::current()) svc->Release(*this);
  auto& a = All();
  a.erase(std::remove(a.begin(), a.end(), this), a.end());
}

// Clamped on reading as well, because the registered field reaches volume_ without passing through
// SetVolume.
float AudioSource::volume() const { return std::isnan(volume_) ? 0.0f : std::clamp(volume_, 0.0f, 1.0f); }
void AudioSource::SetVolume(float v) { volume_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// The floor above zero keeps the division in PlayOneShot finite: pitch 0 counts as 0.05, so a 1 s
// clip lasts 20 s.
float AudioSource::effectivePitch() const { return std::isnan(pitch) ? 1.0f : std::clamp(pitch, 0.05f, 4.0f); }

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Play() {
  if (!clip || !gameObject() || !isActiveAndEnabled()) return;
  // What is sounding is held apart from clip, so assigning a new clip takes effect at the next
  // Play.
  playing_ = clip;
  state_ = State::Playing;
  offset_ = 0;
  startedAt_ = Time::unscaledTime();
  if (AudioService* svc = AudioService::current()) svc->StartVoice(*this, 0);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
  if (!c || c->empty() || !gameObject() || !isActiveAndEnabled()) return;
  double now = Time::unscaledTime();
  if (!AudioService::current())  // with a device the service drops finished shots
    std::erase_if(shots_, [&](const Shot& s) { return !s.voice && state_ != State::Paused && s.endsAt <= now; });
  Shot s;
  s.clip = std::move(c);
  s.scale = std::isnan(volumeScale) ? 0.0f : std::max(0.0f, volumeScale);
  // Real seconds, not clip seconds: a 2 s clip at pitch 0.5 lasts 4 s.
  s.left = s.clip->length() / effectivePitch();
  s.endsAt = now + s.left;
  shots_.push_back(std::move(s));
  if (AudioService* svc = AudioService::current()) svc->StartShot(*this, shots_.size() - 1);
}

void AudioSource::Stop() {
  // Comes before the list is cleared, because the shots hold the only handles to their voices.
  if (AudioService* svc = AudioService::current()) svc->StopAll(*this);
  state_ = State::Stopped;
  offset_ = 0;
  shots_.clear();
}

void AudioSource::Pause() {
  if (state_ == State::Paused) return;
  if (AudioService* svc = AudioService::current(); svc && (voice_ || !shots_.empty())) {
    // time() asks the voice only while the state is Playing, so it is read before the state
    // changes.
    offset_ = time();
    svc->PauseAll(*this);
  } else {
    offset_ = ClockTime();
  }
  double now = Time::unscaledTime();
  // endsAt is a moment on a clock that keeps running, so the time left is what has to be kept.
  for (Shot& s : shots_) s.left = std::max(0.0, s.endsAt - now);
  // A source with only one-shots pauses too, so that UnPause brings them back.
  resumeMain_ = state_ == State::Playing;
  if (state_ == State::Playing || !shots_.empty()) state_ = State::Paused;
}

void AudioSource::UnPause() {
  if (state_ != State::Paused) return;
  state_ = resumeMain_ ? State::Playing : State::Stopped;
  // Pause froze the position in offset_, so only the start moves: paused at 3 s and resumed 10 s
  // later, the clock goes on from 3.
  startedAt_ = Time::unscaledTime();
  for (Shot& s : shots_) s.endsAt = startedAt_ + s.left;
  if (AudioService* svc = AudioService::current()) svc->ResumeAll(*this);
}

float AudioSource::ClockTime() const {
  if (!playing_ || playing_->empty()) return 0;
  float len = playing_->length();
  if (state_ == State::Paused) return offset_;
  if (state_ != State::Playing) return 0;
  float t = offset_ + static_cast<float>(Time::unscaledTime() - startedAt_) * effectivePitch();
  // With offset 1, 5 s elapsed and pitch 2, t is 11: a looping 4 s clip is at 3, while one that
  // does not loop has ended and reads 0. The empty check above keeps len from being zero here.
  if (loop) return std::fmod(t, len);
  return t < len ? t : 0.0f;
}

bool AudioSource::isPlaying() const {
  if (state_ == State::Paused) return false;
  AudioService* svc = AudioService::current();
  for (const Shot& s : shots_) {
    // A shot with a voice is judged by the device, one without by its end time.
    if (s.voice ? svc && svc->VoicePlaying(s.voice) : Time::unscaledTime() < s.endsAt) return true;
  }
  if (voice_ && svc) return state_ == State::Playing && svc->VoicePlaying(voice_);
  return ClockPlaying();
}

bool AudioSource::ClockPlaying() const {
  if (state_ != State::Playing || !playing_ || playing_->empty()) return false;
  if (loop) return true;
  float t = offset_ + static_cast<float>(Time::unscaledTime() - startedAt_) * effectivePitch();
  return t < playing_->length();
}

float AudioSource::time() const {
  AudioService* svc = AudioService::current();
  if (voice_ && svc && state_ == State::Playing) return svc->VoiceOffset(voice_);
  return ClockTime();
}

void AudioSource::SetTime(float seconds) {
  if (!playing_ || playing_->empty()) return;
  float t = std::clamp(std::isnan(seconds) ? 0.0f : seconds, 0.0f, playing_->length());
  // The clock is moved along with the voice, so both agree if the voice is lost or not yet
  // started.
  offset_ = t;
  startedAt_ = Time::unscaledTime();
  if (AudioService* svc = AudioService::current(); svc && voice_) svc->SetVoiceOffset(voice_, t);
}

}  // namespace sky
