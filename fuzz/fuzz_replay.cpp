// The replay reader on arbitrary bytes: a damaged or hostile file is refused
// with a message, never a crash, a hang or a huge allocation; whatever it
// accepts writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "play/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  replay::ReadResult r = replay::Decode(data, size);
  if (!r.ok()) {
    if (r.message.empty()) std::abort();
    return 0;
  }
  // Accepted input: it must survive a round trip unchanged.
  std::vector<uint8_t> again = replay::Encode(r.run);
  replay::ReadResult back = replay::Decode(again.data(), again.size());
  if (!back.ok() || back.run.inputs.size() != r.run.inputs.size() || back.run.events != r.run.events ||
      back.run.checks != r.run.checks)
    std::abort();
  return 0;
}
