// A sound clip: decoded PCM in memory, loaded from content ("sounds/coin.wav").
//
// WAV (PCM 8 or 16 bit, mono or stereo) and OGG Vorbis are read. Clips are
// small and played often, so they are decoded once at load and kept as 16-bit
// samples; the sound service makes its device buffer from them on first play.
//
// A file that is missing or broken loads as a silent clip (no samples, length
// 0) after an error line that names the file: a bad sound never stops a level.
#pragma once

#include <cstdint>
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
  int samples() const { return channels_ > 0 ? static_cast<int>(data_.size() / channels_) : 0; }  // frames
  const std::vector<int16_t>& data() const { return data_; }  // interleaved
  bool empty() const { return data_.empty(); }

 private:
  std::string name_;
  int channels_ = 1;
  int frequency_ = 44100;
  std::vector<int16_t> data_;
};

}  // namespace sky
