// The image decoder on arbitrary bytes (PNG, JPG and whatever else stb_image reads).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/texture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sky::log::SetEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  std::string error;
  auto t = sky::Texture::Decode(bytes, "fuzz", error);
  if (t) (void)t->GetPixel(t->width() - 1, t->height() - 1);
  return 0;
}
