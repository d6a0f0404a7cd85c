// The input service: at the start of each frame it pumps SDL's event queue
// (only when SDL's video has been started, i.e. a window exists), feeds the
// events into Input's state machine and hands each one to the listeners
// (ImGui, the window, the app). Headless runs pump nothing; their input comes
// from Input::Simulate*, which is the same state machine.
#pragma once

#include "platform/core/engine.h"

union SDL_Event;

namespace sky {

class InputService : public EngineService {
 public:
  InputService();  // starts from a clean Input state
  ~InputService() override;
  void BeginFrame() override;

  // Turns one SDL event into input (keys by their physical position, so WASD
  // stays WASD on any layout). Public so tests can check the translation
  // without a window.
  static void HandleEvent(const SDL_Event& e);

 private:
  bool controllersStarted_ = false;
};

}  // namespace sky
