// The application: command line, start-up, the main loop (windowed or
// headless) and shutdown. The game adds its own options and hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sky {
class Engine;
}

namespace sky::app {

struct Options {
  bool headless = false;
  std::string scene;        // empty: build index 0
  double seconds = -1;      // < 0: until quit
  std::string dataDir;      // empty: the desktop's data home
  uint64_t seed = 0;
  bool seedSet = false;
  int fps = 60;             // simulated frames per second (headless, screenshots)
  // Simulated frame times drawn evenly from [min, max] ms instead of 1/fps
  // (a machine whose frame time wanders); 0, 0 for none. Seeded by --seed.
  double jitterMinMs = 0, jitterMaxMs = 0;
  std::string screenshot;   // PNG of the last frame
  int screenshotFrames = 1; // with screenshot: the last N frames, numbered
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool sizeSet = false, fullscreenSet = false;  // given on the command line: wins over the remembered window
  std::string contentDir;   // empty: the built-in content folder
  std::string adServer;     // empty: the house ads built into the content
  std::string audioDump;    // WAV of the run's mix, rendered in simulated time; empty: none
};

struct ExtraOption {
  std::string name;   // "--mode"
  std::string value;  // "M" (empty: a flag)
  std::string help;
};

struct GameHooks {
  std::vector<ExtraOption> options;
  // Returns "" or a message for bad usage.
  std::function<std::string(const std::string& name, const std::string& value)> onOption;
  // After the command line is read and the store is open, before anything
  // starts: "" or a message for bad usage (exit 2), for checks that need the
  // content or the stored values.
  std::function<std::string(const Options&)> checkOptions;
  // The scene to start in when --scene is not given ("": build index 0).
  std::function<std::string(const Options&)> startScene;
  // After the store is open and services exist, before the first scene loads.
  std::function<void(Engine&, const Options&)> beforeStart;
  // Checked after every frame; true ends the run early (e.g. a result is known).
  std::function<bool()> shouldStop;
  // At the end of the run; returns the exit status (0 normal).
  std::function<int(const Options&)> onExit;
};

// Parses the command line; returns false with a message for bad usage
// (`help` set when --help was asked for).
bool ParseOptions(const std::vector<std::string>& args, const GameHooks& hooks, Options& out,
                  std::string& error, bool& help);
std::string Usage(const GameHooks& hooks);

// Runs the game; returns the process exit status:
// 0 normal end, 2 bad usage, 3 the start scene cannot be loaded (the game's
// exit hook adds its own, e.g. 4 progress not saved).
int Run(int argc, char** argv, const GameHooks& hooks = {});

}  // namespace sky::app
