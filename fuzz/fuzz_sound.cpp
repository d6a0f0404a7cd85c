// The sound decoders on arbitrary bytes: each either gives a clip or a reason.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sky::log::SetEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  std::string error;
  auto wav = sky::AudioClip::DecodeWav(bytes, error);
  if (wav) (void)wav->samples();
  auto ogg = sky::AudioClip::DecodeOgg(bytes, error);
  if (ogg) (void)ogg->samples();
  return 0;
}
