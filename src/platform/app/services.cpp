#include "platform/app/services.h"

#include <thread>

#include "platform/audio/audio_service.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"

namespace sky::app {

struct Services::Impl {
  Engine* engine = nullptr;
  bool windowed = false;
  std::unique_ptr<AudioService> audio;
  ~Impl() {
    if (engine && audio) engine->RemoveService(audio.get());
  }
};

Services::Services() : impl_(std::make_unique<Impl>()) {}
Services::~Services() = default;

bool Services::Start(Engine& engine, const Options& o, std::string& error) {
  impl_->engine = &engine;
  impl_->windowed = !o.headless;
  if (impl_->windowed || !o.screenshot.empty()) {
    error = "this build has no window support yet; run with --headless";
    return false;
  }
  // Headless runs stay silent but keep sound on the game's clock.
  impl_->audio = AudioService::Open(impl_->windowed ? AudioMode::Device : AudioMode::Null);
  if (impl_->audio) engine.AddService(impl_->audio.get());
  return true;
}

void Services::Present() {}

bool Services::SaveScreenshot(const std::string&, std::string& error) {
  error = "screenshots need the renderer";
  return false;
}

void Services::Pace(std::chrono::steady_clock::time_point frameStart) {
  int fps = Application::targetFrameRate();
  if (fps <= 0 || fps >= 600) return;
  auto budget = std::chrono::duration<double>(1.0 / fps);
  auto spent = std::chrono::steady_clock::now() - frameStart;
  if (spent < budget) std::this_thread::sleep_for(budget - spent);
}

}  // namespace sky::app
