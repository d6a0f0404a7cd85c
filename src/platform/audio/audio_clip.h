// A sound clip: decoded PCM in memory, loaded from content ("sounds/coin.wav").
//
// WAV (PCM 8 or 16 bit, mono or stereo) and OGG Vorbis are read. Clips are
// small and played often, so they are decoded once at load and kept as 16-bit
// samples; the sound service makes its device buffer from them on first play.
// An OGG file (the music) is decoded on a worker thread while the level
// builds: its length is known at once, and the first use of its samples waits
// for the decoder if it has not finished. With no sound service open the
// decode is put off until the samples are first used.
//
// A file that is missing or broken loads as a silent clip (no samples, length
// 0) after an error line that names the file: a bad sound never stops a level.
#pragma once

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/assets.h"

namespace sky {

class AudioClip final : public Asset {
 public:
  // A clip made in code (tests, tools): interleaved 16-bit samples.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<int16_t> interleaved,
                                                int channels, int frequency);
  static std::shared_ptr<AudioClip> Silent(std::string name);

  // Decoders; on failure they return null and say why in `error`.
  static std::shared_ptr<AudioClip> DecodeWav(const std::vector<uint8_t>& bytes, std::string& error);
  static std::shared_ptr<AudioClip> DecodeOgg(const std::vector<uint8_t>& bytes, std::string& error);
  // Reads a file by its extension (.wav, .ogg); never null: a bad file gives a
  // silent clip and an error line naming it.
  static std::shared_ptr<AudioClip> LoadFile(const std::string& file);

  const std::string& name() const { return name_; }
  float length() const { return frequency_ > 0 ? static_cast<float>(samples()) / frequency_ : 0.0f; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  int samples() const {  // frames
    if (decoding_.valid()) return frames_;
    return channels_ > 0 ? static_cast<int>(data_.size() / channels_) : 0;
  }
  const std::vector<int16_t>& data() const {  // interleaved
    Finish();
    return data_;
  }
  // A decode put off until first use answers from the header (a file that
  // then fails to decode plays as silence all the same).
  bool empty() const {
    if (decodePending()) return frames_ == 0;
    Finish();
    return data_.empty();
  }
  // An OGG loaded with no sound service open, not decoded yet (it will be
  // when its samples are first used).
  bool decodePending() const {
    return decoding_.valid() && decoding_.wait_for(std::chrono::seconds(0)) == std::future_status::deferred;
  }
  // Waits for a background decode (if any) to end.
  void Finish() const;
  // False while a background decode is still running (nothing waits). A
  // decode put off until first use counts as ready: using it decodes it.
  bool ready() const {
    return !decoding_.valid() || decoding_.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
  }

 private:
  std::string name_;
  int channels_ = 1;
  int frequency_ = 44100;
  std::vector<int16_t> data_;
  // An OGG clip being decoded: its frame count from the header, the worker,
  // and what went wrong (said on the main thread, in Finish).
  int frames_ = 0;
  mutable std::string decodeError_;  // (before the worker: it is gone after the worker's join)
  mutable std::future<void> decoding_;
  static std::shared_ptr<AudioClip> StartOgg(std::vector<uint8_t> bytes, std::string& error);
};

}  // namespace sky
