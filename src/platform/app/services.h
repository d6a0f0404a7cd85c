// The engine services the app plugs into the frame loop, in frame order:
// input, physics, tweens, sound, rendering, UI. Headless runs skip the
// window and the renderer and use a silent sound device.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/app/app.h"

namespace sky {
class Engine;
}

namespace sky::app {

// Where the window's size and mode are kept between runs.
inline constexpr const char* kWindowWidthKey = "Window.Width";
inline constexpr const char* kWindowHeightKey = "Window.Height";
inline constexpr const char* kWindowFullScreenKey = "Window.FullScreen";

class Services {
 public:
  Services();
  ~Services();
  bool Start(Engine& engine, const Options& o, std::string& error);
  void Present();
  bool SaveScreenshot(const std::string& file, std::string& error);
  // Sleeps to hold the target frame rate (600 or -1: as fast as possible).
  void Pace(std::chrono::steady_clock::time_point frameStart);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sky::app
