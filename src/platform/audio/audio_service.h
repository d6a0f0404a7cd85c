// The sound service: one OpenAL device and context for the run.
//
//   auto audio = AudioService::Open(AudioMode::Device);
//   engine.AddService(audio.get());
//
// Modes:
//   Device    the default sound device. With no sound card the run goes on
//             with the Null output and one log line saying so.
//   Loopback  nothing reaches a speaker: RenderSamples(frames) mixes the next
//             frames on demand and returns what the listener hears, 44.1 kHz
//             stereo. Sound only moves forward when someone renders, so tests
//             decide exactly what is heard.
//   Null      silent: each frame mixes and discards as much sound as the
//             frame's real time, so sources finish on the game's own clock
//             however fast it runs (the fallback with no sound card).
//
// A loopback service can record: RecordTo(file) makes every EndFrame mix the
// frame's own length of sound (the game's clock, not the wall clock) into a
// 16-bit stereo WAV, so a run at any speed gives what a player would hear.
//
// Each EndFrame the service places 3D sources at their objects, the listener
// at the current AudioListener, applies volumes, pitch, loop and the master
// volume, and drops one-shots that have finished. Only one service can be
// open at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"

namespace sky {

class AudioClip;
class AudioSource;

enum class AudioMode { Device, Loopback, Null };

class AudioService final : public EngineService {
 public:
  static constexpr int kFrequency = 44100;

  // Null when no device of that kind can be opened (an error line says why).
  // Open may run on a worker thread once PrepareDeviceOpen has run on the
  // main thread.
  static std::unique_ptr<AudioService> Open(AudioMode mode);
  // Quiets the sound library's own logging through its environment variable.
  // Call it on the main thread before any other thread may read the
  // environment: setting a variable while another thread reads one can crash.
  static void PrepareDeviceOpen();
  static AudioService* current();
  ~AudioService() override;

  AudioMode mode() const { return mode_; }  // Null after a Device fallback
  const std::string& deviceName() const { return deviceName_; }
  // True when the loopback device renders 16-bit samples (float unsupported).
  bool renders16Bit() const { return sixteenBit_; }

  // Loopback only: mixes the next `frames` frames, interleaved left/right in
  // -1..1 (empty in other modes).
  std::vector<float> RenderSamples(int frames);

  // Loopback only: from now on each EndFrame appends the frame's sound to
  // `file` (written as it goes; the header is completed on close). False with
  // a message when the file cannot be written or the mode is not loopback.
  bool RecordTo(const std::string& file, std::string& error);
  // Frames written so far (44.1 kHz).
  uint64_t recordedFrames() const { return recordedFrames_; }

  // Applies transforms, volumes and the listener now (EndFrame does it too).
  void Sync();

  // Quiet while the window is hidden or minimised: the device plays nothing,
  // but the game's own listener volume (a shared game value) is left alone.
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  bool quiet() const { return quiet_; }

  void EndFrame() override;
  // The application pause holds every voice where it is and lets exactly
  // those go on afterwards.
  void OnAppPause(bool paused) override;

  // Device voices in use (Play and one-shots), for leak checks in tests.
  size_t voicesInUse() const { return voicesInUse_; }

 private:
  friend class AudioSource;
  struct Device;  // backend state (OpenAL), defined in the .cpp
  AudioService() = default;
  bool quiet_ = false;

  // Called by AudioSource.
  void StartVoice(AudioSource& s, float atSeconds);
  void StartShot(AudioSource& s, size_t shot);
  void StopAll(AudioSource& s);
  void PauseAll(AudioSource& s);
  void ResumeAll(AudioSource& s);
  void Release(AudioSource& s);
  bool VoicePlaying(uint32_t voice) const;
  float VoiceOffset(uint32_t voice) const;
  void SetVoiceOffset(uint32_t voice, float seconds);

  uint32_t NewVoice();
  void FreeVoice(uint32_t& voice);
  uint32_t BufferOf(const AudioClip& clip);
  void Apply(AudioSource& s, uint32_t voice, float scale);
  void DropDeadBuffers();

  AudioMode mode_ = AudioMode::Loopback;
  std::string deviceName_;
  bool sixteenBit_ = false;
  std::unique_ptr<Device> dev_;
  std::vector<uint32_t> freeVoices_;
  size_t voicesInUse_ = 0;
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> buffers_;  // clip id -> device buffer
  double nullCarry_ = 0;  // Null mode and recording: frames owed to the mixer
  struct Recording;
  std::unique_ptr<Recording> rec_;
  uint64_t recordedFrames_ = 0;
  void Record();
  void CloseRecording();
  bool warnedNoVoice_ = false;
  std::vector<uint32_t> heldByAppPause_;
};

}  // namespace sky
