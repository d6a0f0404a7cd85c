// The command line: the input is the argument list, split at zero bytes.
// The game's own options stand in as one option with a value and one flag.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/app/app.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) args.emplace_back();
    else args.back() += static_cast<char>(data[i]);
  }
  sky::app::GameHooks hooks;
  hooks.options = {{"--mode", "M", "a game option"}, {"--autopilot", "", "a game flag"}};
  hooks.onOption = [](const std::string&, const std::string& v) { return v == "bad" ? std::string("bad") : ""; };
  sky::app::Options o;
  std::string error;
  bool help = false;
  if (sky::app::ParseOptions(args, hooks, o, error, help)) {
    // What the parser accepts, the game can use as it is.
    if (!std::isfinite(o.seconds) || o.fps < 1 || o.fps > 1000 || o.width < 64 || o.height < 64 ||
        o.width > 8192 || o.height > 8192 || o.scene.find('/') != std::string::npos)
      std::abort();
  } else if (!help && error.empty()) {
    std::abort();  // a refusal always says why
  }
  (void)sky::app::Usage(hooks);
  return 0;
}
