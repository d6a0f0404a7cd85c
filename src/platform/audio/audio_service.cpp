/*
 * Turns the state of the AudioSource components into OpenAL sound, through a real device, an
 * on-demand loopback mixer or a silent one. Open builds the device and context and publishes the
 * service in g_current. Sources then get voices through StartVoice and StartShot, and EndFrame
 * runs Sync, which sends places and gains to the device and reads back which voices have ended,
 * before it mixes the frame for a recording or for Null mode. Voices are pooled in freeVoices_,
 * and sample buffers are shared per clip in buffers_. The destructor hands playing positions back
 * to the sources, which go on by the real-time clock.
 */
#include "platform/audio/audio_service.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace sky {

namespace {
// The one open service: set at the end of a successful Open, cleared by the destructor, and a
// reason for Open to refuse while set. It owns nothing; the caller of Open holds the service.
AudioService* g_current = nullptr;

// Our world is left-handed (z forward); OpenAL's is right-handed. Flipping z
// keeps right on the right.
void ToAl(Vec3 v, ALfloat* out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

// st starts as AL_STOPPED because a failed query writes nothing, so a voice the device does not
// know reads as finished.
ALint StateOf(ALuint voice) {
  ALint st = AL_STOPPED;
  alGetSourcei(voice, AL_SOURCE_STATE, &st);
  return st;
}
}  // namespace

// pcm is kept between frames so that Record reuses its storage for the 16-bit conversion.
struct AudioService::Recording {
  std::ofstream out;
  std::string file;
  std::vector<int16_t> pcm;
};

namespace {
// Writes the low byte first, as WAV wants, whatever the machine's own byte order: 44100 (0xAC44)
// goes out as 44 AC 00 00.
void PutU32(std::ostream& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.put(static_cast<char>((v >> (8 * i)) & 0xff));
}
void PutU16(std::ostream& o, uint16_t v) {
  o.put(static_cast<char>(v & 0xff));
  o.put(static_cast<char>(v >> 8));
}
// A 16-bit stereo PCM header for `frames` frames.
void WavHeader(std::ostream& o, uint64_t frames, int rate) {
  uint64_t bytes64 = frames * 4;
  // Sizes in the header are 32 bits wide, so a very long recording is capped. The cap leaves room
  // for the 36 added below, which could otherwise wrap round to a small number. One second at
  // 44100 Hz is 44100 * 4 = 176400 bytes.
  uint32_t bytes = bytes64 > 0xFFFFFFF0u - 36 ? 0xFFFFFFF0u - 36 : static_cast<uint32_t>(bytes64);
  o.write("RIFF", 4);
  PutU32(o, 36 + bytes);
  o.write("WAVEfmt ", 8);
  // Every field has a fixed width, so the header takes 44 bytes whatever the values;
  // CloseRecording relies on that to write over it in place.
  PutU32(o, 16);
  PutU16(o, 1);
  PutU16(o, 2);
  PutU32(o, static_cast<uint32_t>(rate));
  PutU32(o, static_cast<uint32_t>(rate) * 4);
  PutU16(o, 4);
  PutU16(o, 16);
  o.write("data", 4);
  PutU32(o, bytes);
}
}  // namespace

// render is set only on the loopback path of Open, which Null mode takes too. The scratch buffers
// hold interleaved stereo for Null mode; scratch16 also serves RenderSamples when the device mixes
// 16-bit samples.
struct AudioService::Device {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  LPALCRENDERSAMPLESSOFT render = nullptr;
  std::vector<float> scratch;
  std::vector<int16_t> scratch16;
};

namespace {
// With no sound card, OpenAL and the sound systems under it (ALSA, Pulse)
// each write their failures to stderr, a screenful before the game has said a
// word. The game's own line says what matters, so their chatter is held back
// while the device opens (a player who wants it sets ALSOFT_LOGLEVEL).
std::atomic<bool> g_playerChoseLogLevel{false};
// The main thread and a worker opening the device may both come here; call_once makes the later
// one wait until g_playerChoseLogLevel is settled.
std::once_flag g_prepared;

// Points the process's stderr descriptor at /dev/null while the device opens, since the libraries
// underneath write there directly. The redirect holds for the whole process, so it is undone
// before returning, also when no device was found.
ALCdevice* QuietlyOpenDevice() {
  AudioService::PrepareDeviceOpen();  // a no-op once it ran on the main thread
  if (g_playerChoseLogLevel) return alcOpenDevice(nullptr);
  // The device may open on a worker while the window comes up: the main
  // thread's lines wait instead of going to /dev/null with the chatter.
  log::EchoHold hold;
  std::fflush(stderr);
  int saved = dup(STDERR_FILENO);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  // Redirect only with both descriptors in hand: without the saved copy there would be no way
  // back. The same test decides below whether to restore.
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  ALCdevice* dev = alcOpenDevice(nullptr);
  // Flushed while stderr still leads to /dev/null, so that buffered chatter does not surface after
  // the restore.
  std::fflush(stderr);
  if (saved >= 0 && null >= 0) dup2(saved, STDERR_FILENO);
  if (null >= 0) close(null);
  if (saved >= 0) close(saved);
  return dev;
}
}  // namespace

void AudioService::PrepareDeviceOpen() {
  std::call_once(g_prepared, [] {
    // Read before our own setting below: a level the player chose wins.
    g_playerChoseLogLevel = std::getenv("ALSOFT_LOGLEVEL") != nullptr;
    if (!g_playerChoseLogLevel) setenv("ALSOFT_LOGLEVEL", "0", 0);
  });
}

AudioService* AudioService::current() { return g_current; }

// Tries the real device when asked for it, and without one goes on to the loopback path with mode
// turned into Null. Null and Loopback thus share a kind of device and differ in who drives it:
// EndFrame for Null, RenderSamples for Loopback. g_current is set last, once the context is
// current.
std::unique_ptr<AudioService> AudioService::Open(AudioMode mode) {
  if (g_current) {
    log::Error("sound: a sound service is already open");
    return nullptr;
  }
  std::unique_ptr<AudioService> svc(new AudioService());
  svc->dev_ = std::make_unique<Device>();
  Device& d = *svc->dev_;
  std::vector<ALCint> attrs;

  if (mode == AudioMode::Device) {
    d.device = QuietlyOpenDevice();
    if (!d.device) {
      // No sound card (servers, containers): play on as if there were one.
      log::Info("sound: no sound device; playing silently");
      mode = AudioMode::Null;
    }
  }
  if (mode != AudioMode::Device) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
      log::Error("sound: this OpenAL has no loopback device (ALC_SOFT_loopback)");
      return nullptr;
    }
    // Loopback is an extension, so its functions are looked up by name at run time instead of
    // being linked.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported =
        reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    d.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    d.device = open ? open(nullptr) : nullptr;
    if (!d.device || !supported || !d.render) {
      log::Error("sound: cannot open the loopback device");
      if (d.device) alcCloseDevice(d.device);
      return nullptr;
    }
    d.loopback = true;
    ALCint type = ALC_FLOAT_SOFT;
    // Float is preferred. Where it is not supported, sixteenBit_ tells RenderSamples and EndFrame
    // to hand render a buffer of 16-bit samples instead.
    if (!supported(d.device, kFrequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
      type = ALC_SHORT_SOFT;
      svc->sixteenBit_ = true;
    }
    attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, type, ALC_FREQUENCY, kFrequency};
  }
  // Plain stereo panning: head-related filtering would colour what tests measure
  // and is not what speakers want either.
  if (alcIsExtensionPresent(d.device, "ALC_SOFT_HRTF")) {
    attrs.push_back(ALC_HRTF_SOFT);
    attrs.push_back(ALC_FALSE);
  }
  // A zero ends the attribute list, so nothing may be added after it.
  attrs.push_back(0);
  d.context = alcCreateContext(d.device, attrs.data());
  if (!d.context || !alcMakeContextCurrent(d.context)) {
    log::Error("sound: cannot create a context on the sound device");
    if (d.context) alcDestroyContext(d.context);
    alcCloseDevice(d.device);
    return nullptr;
  }
  // Gain is ref / (ref + rolloff * (d - ref)), with d held between the reference and maximum
  // distances. With the rolloff of 1 that Apply sets and a reference of 1, a sound 4 metres away
  // plays at 1/4.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  const ALCchar* name = alcGetString(d.device, ALC_DEVICE_SPECIFIER);
  svc->deviceName_ = name ? name : "";
  svc->mode_ = mode;
  g_current = svc.get();
  return svc;
}

// VoicePlaying and VoiceOffset need the context, so the sources are settled first; after that the
// context is released, destroyed, and its device closed, in that order.
AudioService::~AudioService() {
  if (Engine* e = Engine::TryGet()) e->RemoveService(this);
  CloseRecording();
  double now = Time::unscaledTime();
  // Sources outlive the device: they carry on on the real-time clock.
  for (AudioSource* s : AudioSource::All()) {
    if (s->voice_) {
      // A voice still sounding gives its source a new start on the clock: offset_ is the place in
      // the clip and startedAt_ is now. A source marked Playing whose voice no longer sounds
      // becomes Stopped.
      if (s->state_ == AudioSource::State::Playing && VoicePlaying(s->voice_)) {
        s->offset_ = VoiceOffset(s->voice_);
        s->startedAt_ = now;
      } else if (s->state_ == AudioSource::State::Playing) {
        s->state_ = AudioSource::State::Stopped;
      }
      FreeVoice(s->voice_);
    }
    std::erase_if(s->shots_, [](const AudioSource::Shot& sh) { return sh.voice != 0; });
  }
  for (uint32_t v : freeVoices_) alDeleteSources(1, &v);
  for (auto& [id, b] : buffers_) alDeleteBuffers(1, &b);
  if (dev_) {
    alcMakeContextCurrent(nullptr);
    if (dev_->context) alcDestroyContext(dev_->context);
    if (dev_->device) alcCloseDevice(dev_->device);
  }
  if (g_current == this) g_current = nullptr;
}

// Each call moves the device's clock on by `frames`. Record draws from the same stream, so frames
// taken by another caller during a recording are missing from the file.
std::vector<float> AudioService::RenderSamples(int frames) {
  if (mode_ != AudioMode::Loopback || frames <= 0) return {};
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  if (sixteenBit_) {
    dev_->scratch16.resize(out.size());
    dev_->render(dev_->device, dev_->scratch16.data(), frames);
    // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
    for (size_t i = 0; i < out.size(); ++i) out[i] = dev_->scratch16[i] / 32768.0f;
  } else {
    dev_->render(dev_->device, out.data(), frames);
  }
  return out;
}

bool AudioService::RecordTo(const std::string& file, std::string& error) {
  if (mode_ != AudioMode::Loopback) {
    error = "sound can only be recorded from the loopback device";
    return false;
  }
  // Completes an earlier recording first, even if the new file then turns out not to be writable.
  CloseRecording();
  auto r = std::make_unique<Recording>();
  r->file = file;
  r->out.open(file, std::ios::binary | std::ios::trunc);
  if (!r->out) {
    error = "cannot write the sound recording '" + file + "'";
    return false;
  }
  // A header for zero frames holds the place until the length is known.
  WavHeader(r->out, 0, kFrequency);
  rec_ = std::move(r);
  recordedFrames_ = 0;
  nullCarry_ = 0;
  return true;
}

void AudioService::Record() {
  // The fraction of a frame is carried over so that rounding does not add up to drift: 1 ms is
  // worth about 44.1 frames, so 44 are mixed and about 0.1 is kept for the next call. A stall
  // longer than a second counts as one second.
  nullCarry_ += std::min(1.0, static_cast<double>(Time::unscaledDeltaTime())) * kFrequency;
  int frames = static_cast<int>(nullCarry_);
  nullCarry_ -= frames;
  while (frames > 0) {
    // Passes of at most 4096 frames bound the buffers: a full second, 44100 frames, takes ten full
    // passes and one of 3140.
    int n = std::min(frames, 4096);
    std::vector<float> mix = RenderSamples(n);
    rec_->pcm.resize(mix.size());
    // A loud mix can go beyond 1, which would not fit 16 bits, so it is clamped before scaling;
    // 0.5 becomes 16384.
    for (size_t i = 0; i < mix.size(); ++i)
      rec_->pcm[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f));
    rec_->out.write(reinterpret_cast<const char*>(rec_->pcm.data()),
                    static_cast<std::streamsize>(rec_->pcm.size() * sizeof(int16_t)));
    recordedFrames_ += static_cast<uint64_t>(n);
    frames -= n;
  }
}

void AudioService::CloseRecording() {
  if (!rec_) return;
  rec_->out.seekp(0);
  WavHeader(rec_->out, recordedFrames_, kFrequency);
  // Closing flushes, so a full disk may show up only here. The stream also remembers earlier
  // failed writes, so one test afterwards covers the whole recording.
  rec_->out.close();
  if (!rec_->out) log::Error("sound: the recording '", rec_->file, "' could not be completed (disk full?)");
  rec_.reset();
}

// Only voices that are sounding are held and remembered, so one the game paused itself stays
// paused when the application comes back. The sources' own states are not touched.
void AudioService::OnAppPause(bool paused) {
  if (paused) {
    heldByAppPause_.clear();
    auto hold = [this](uint32_t v) {
      if (v && StateOf(v) == AL_PLAYING) {
        alSourcePause(v);
        heldByAppPause_.push_back(v);
      }
    };
    for (AudioSource* s : AudioSource::All()) {
      hold(s->voice_);
      for (const auto& sh : s->shots_) hold(sh.voice);
    }
  } else {
    for (uint32_t v : heldByAppPause_)
      if (alIsSource(v) && StateOf(v) == AL_PAUSED) alSourcePlay(v);
    heldByAppPause_.clear();
  }
}

// Sync comes first so that the frame is mixed with this frame's places and volumes. A recording
// does its own mixing; a loopback without one stands still until RenderSamples is called.
void AudioService::EndFrame() {
  Sync();
  if (rec_) {
    Record();
    return;
  }
  if (mode_ != AudioMode::Null) return;
  // Mix the frame's worth of sound into nothing, so that the device's clock
  // follows the game's, however fast a headless run goes.
  nullCarry_ += std::min(1.0, static_cast<double>(Time::unscaledDeltaTime())) * kFrequency;
  int frames = static_cast<int>(nullCarry_);
  nullCarry_ -= frames;
  dev_->scratch.resize(4096 * 2);
  dev_->scratch16.resize(4096 * 2);
  void* buf = sixteenBit_ ? static_cast<void*>(dev_->scratch16.data()) : static_cast<void*>(dev_->scratch.data());
  while (frames > 0) {
    int n = std::min(frames, 4096);
    dev_->render(dev_->device, buf, n);
    frames -= n;
  }
}

void AudioService::Sync() {
  alListenerf(AL_GAIN, quiet_ ? 0.0f : AudioListener::volume());
  // With no current listener the device keeps the last pose it was given. The orientation is six
  // floats, forward and then up.
  if (AudioListener* l = AudioListener::current()) {
    const Transform* t = l->transform();
    ALfloat pos[3], orient[6];
    ToAl(t->position(), pos);
    ToAl(t->forward(), orient);
    ToAl(t->up(), orient + 3);
    alListenerfv(AL_POSITION, pos);
    alListenerfv(AL_ORIENTATION, orient);
  }
  double now = Time::unscaledTime();
  for (AudioSource* s : AudioSource::All()) {
    if (!s->voice_ && s->shots_.empty() && s->state_ != AudioSource::State::Playing) continue;
    // Playing from before the service opened (or after running out of voices): join in.
    if (s->state_ == AudioSource::State::Playing && !s->voice_ && s->playing_ && s->playing_->ready() &&
        !s->playing_->empty()) {
      // ClockTime is where the clip has got to in real time; one that has already run out by that
      // clock is marked Stopped instead of starting late.
      if (s->ClockPlaying()) StartVoice(*s, s->ClockTime());
      else s->state_ = AudioSource::State::Stopped;
    }
    if (s->voice_) {
      // A stopped voice has reached the end of its clip and goes back to the pool. Paused sources
      // are left out of this and keep theirs.
      if (StateOf(s->voice_) == AL_STOPPED && s->state_ != AudioSource::State::Paused) {
        FreeVoice(s->voice_);
        if (s->state_ == AudioSource::State::Playing) s->state_ = AudioSource::State::Stopped;
      } else {
        alSourcei(s->voice_, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
        Apply(*s, s->voice_, 1);
      }
    }
    std::erase_if(s->shots_, [&](AudioSource::Shot& sh) {
      // A shot without a voice is timed by endsAt and waits while its source is paused; one with a
      // voice lasts until the device has stopped it.
      if (!sh.voice) return s->state_ != AudioSource::State::Paused && sh.endsAt <= now;
      if (StateOf(sh.voice) == AL_STOPPED) {
        FreeVoice(sh.voice);
        return true;
      }
      Apply(*s, sh.voice, sh.scale);
      return false;
    });
  }
  // Comes after the loop because OpenAL will not delete a buffer still attached to a voice, and
  // FreeVoice has detached those that ended.
  DropDeadBuffers();
}

void AudioService::Apply(AudioSource& s, uint32_t voice, float scale) {
  // scale is 1 for the clip of Play and the shot's own scale for a one-shot: volume 0.8 with scale
  // 0.5 gives 0.4.
  alSourcef(voice, AL_GAIN, s.mute ? 0.0f : std::min(1.0f, s.volume() * scale));
  alSourcef(voice, AL_PITCH, s.effectivePitch());
  // clamp lets NaN through, so it is turned into flat sound before it can reach the position.
  float blend = std::isnan(s.spatialBlend) ? 0.0f : std::clamp(s.spatialBlend, 0.0f, 1.0f);
  if (blend <= 0 || !s.gameObject()) {
    const ALfloat zero[3] = {0, 0, 0};
    // Flat sound sits exactly on the listener and moves with it, so neither pose nor distance
    // changes it.
    alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcefv(voice, AL_POSITION, zero);
    return;
  }
  // A partial blend puts the sound part way between the ears and the object:
  // both the panning and the fall-off with distance ease in.
  Vec3 ears = Vec3(0.0f);
  if (AudioListener* l = AudioListener::current()) ears = l->transform()->position();
  // With the ears at x = 0, the object at x = 10 and a blend of 0.25, the sound is placed at x =
  // 2.5; a blend of 1 puts it at the object.
  Vec3 at = ears + (s.transform()->position() - ears) * blend;
  ALfloat pos[3];
  ToAl(at, pos);
  // The reference distance stays above zero, and the maximum never falls below it: a minDistance
  // of 5 with a maxDistance of 2 gives 5 for both.
  float ref = std::max(0.01f, s.minDistance);
  alSourcei(voice, AL_SOURCE_RELATIVE, AL_FALSE);
  alSourcefv(voice, AL_POSITION, pos);
  alSourcef(voice, AL_REFERENCE_DISTANCE, ref);
  alSourcef(voice, AL_MAX_DISTANCE, std::max(ref, s.maxDistance));
  alSourcef(voice, AL_ROLLOFF_FACTOR, 1.0f);
}

// Reuses a freed voice before asking the device for a new one. Returns 0 when there is none, which
// callers must check.
uint32_t AudioService::NewVoice() {
  ALuint v = 0;
  if (!freeVoices_.empty()) {
    v = freeVoices_.back();
    freeVoices_.pop_back();
  } else {
    // Clears any error left by an earlier call, which would otherwise be taken for a failure of
    // alGenSources.
    alGetError();
    alGenSources(1, &v);
    if (alGetError() != AL_NO_ERROR) {
      if (!warnedNoVoice_) log::Warn("sound: the device has no free voices; some sounds are dropped");
      warnedNoVoice_ = true;
      return 0;
    }
  }
  ++voicesInUse_;
  return v;
}

// Zeroes the caller's variable, so a second call does nothing. Looping is switched off because
// StartShot does not set it: a one-shot given a voice that once looped would repeat for ever.
void AudioService::FreeVoice(uint32_t& voice) {
  if (!voice) return;
  alSourceStop(voice);
  alSourcei(voice, AL_BUFFER, 0);
  alSourcei(voice, AL_LOOPING, AL_FALSE);
  freeVoices_.push_back(voice);
  --voicesInUse_;
  voice = 0;
}

// Makes one device buffer per clip, at first use. The key holds the generation as well as the
// slot, so a new clip in a dead one's slot does not get the old samples. Returns 0 for an empty or
// refused clip; a refusal is not remembered, so the next call tries again.
uint32_t AudioService::BufferOf(const AudioClip& clip) {
  if (clip.empty()) return 0;
  auto key = std::make_pair(clip.id().slot, clip.id().generation);
  auto it = buffers_.find(key);
  if (it != buffers_.end()) return it->second;
  ALuint b = 0;
  alGetError();
  alGenBuffers(1, &b);
  alBufferData(b, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.data().data(),
               static_cast<ALsizei>(clip.data().size() * sizeof(int16_t)), clip.frequency());
  if (alGetError() != AL_NO_ERROR) {
    log::Error("sound: the device refused the samples of '", clip.path().empty() ? clip.name() : clip.path(), "'");
    alDeleteBuffers(1, &b);
    return 0;
  }
  buffers_[key] = b;
  return b;
}

void AudioService::DropDeadBuffers() {
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if (!Object::Resolve(ObjectId{it->first.first, it->first.second})) {
      alDeleteBuffers(1, &it->second);
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
}

// Replaces the voice of the previous Play. Each early return leaves voice_ at 0, and Sync tries
// again for a source that is still Playing once its clip is ready.
void AudioService::StartVoice(AudioSource& s, float atSeconds) {
  FreeVoice(s.voice_);
  if (!s.playing_) return;
  // A recording runs on the game's clock, far ahead of the wall clock: a
  // decode that a player's machine finishes within the first moments of the
  // level would leave most of the recording without its music. It waits.
  if (rec_) s.playing_->Finish();
  // Music still being decoded starts from Sync once it is ready, at the
  // position the source's clock has reached by then.
  if (!s.playing_->ready()) return;
  ALuint buf = BufferOf(*s.playing_);
  if (!buf) return;
  s.voice_ = NewVoice();
  if (!s.voice_) return;
  alSourcei(s.voice_, AL_BUFFER, static_cast<ALint>(buf));
  alSourcei(s.voice_, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
  Apply(s, s.voice_, 1);
  if (atSeconds > 0) alSourcef(s.voice_, AL_SEC_OFFSET, atSeconds);
  alSourcePlay(s.voice_);
}

// Sets neither offset nor looping: a one-shot runs once from its start. If no buffer or voice can
// be had, Sync times the shot by endsAt.
void AudioService::StartShot(AudioSource& s, size_t i) {
  AudioSource::Shot& sh = s.shots_[i];
  ALuint buf = BufferOf(*sh.clip);
  if (!buf) return;
  sh.voice = NewVoice();
  if (!sh.voice) return;
  alSourcei(sh.voice, AL_BUFFER, static_cast<ALint>(buf));
  Apply(s, sh.voice, sh.scale);
  alSourcePlay(sh.voice);
}

void AudioService::StopAll(AudioSource& s) {
  FreeVoice(s.voice_);
  for (auto& sh : s.shots_) FreeVoice(sh.voice);
}

void AudioService::PauseAll(AudioSource& s) {
  auto pause = [](uint32_t v) {
    if (v && StateOf(v) == AL_PLAYING) alSourcePause(v);
  };
  pause(s.voice_);
  for (auto& sh : s.shots_) pause(sh.voice);
}

// Only paused voices are resumed, because alSourcePlay on a voice that is already playing would
// start it again from the beginning.
void AudioService::ResumeAll(AudioSource& s) {
  auto resume = [](uint32_t v) {
    if (v && StateOf(v) == AL_PAUSED) alSourcePlay(v);
  };
  resume(s.voice_);
  for (auto& sh : s.shots_) resume(sh.voice);
}

void AudioService::Release(AudioSource& s) { StopAll(s); }

bool AudioService::VoicePlaying(uint32_t voice) const { return voice && StateOf(voice) == AL_PLAYING; }

float AudioService::VoiceOffset(uint32_t voice) const {
  ALfloat t = 0;
  if (voice) alGetSourcef(voice, AL_SEC_OFFSET, &t);
  return t;
}

void AudioService::SetVoiceOffset(uint32_t voice, float seconds) {
  if (voice) alSourcef(voice, AL_SEC_OFFSET, seconds);
}

}  // namespace sky
