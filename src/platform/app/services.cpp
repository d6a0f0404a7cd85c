#include "platform/app/services.h"

#include <SDL.h>

#include <cstdlib>
#include <future>
#include <thread>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/ads/mobile_ads.h"
#include "platform/app/desktop_paths.h"
#include "platform/audio/audio_service.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/input/input.h"
#include "platform/input/input_service.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_service.h"
#include "platform/render/texture.h"
#include "platform/render/window.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/ui_service.h"

namespace sky::app {

struct Services::Impl {
  Engine* engine = nullptr;
  bool windowed = false;
  std::unique_ptr<InputService> input;
  std::unique_ptr<PhysicsWorld> physics;
  std::unique_ptr<AudioService> audio;
  std::unique_ptr<Window> window;
  std::unique_ptr<RenderService> render;
  std::unique_ptr<UIService> ui;
  std::unique_ptr<ads::AdService> ads;
  int quitListener = -1;
  int desktopListener = -1;
  int windowedW = 0, windowedH = 0;  // the last size not in full screen
  bool remember = false;
  void OnDesktopEvent(const SDL_Event& e);
  void RememberWindow();
  ~Impl() {
    if (quitListener >= 0) Input::RemoveEventListener(quitListener);
    if (desktopListener >= 0) Input::RemoveEventListener(desktopListener);
    RememberWindow();
    if (window) Input::SetWindowMapping(nullptr);
    // Services go in the reverse order they came, while the engine still lives.
    ads.reset();
    for (EngineService* s : {static_cast<EngineService*>(ui.get()), static_cast<EngineService*>(render.get()),
                             static_cast<EngineService*>(audio.get()), static_cast<EngineService*>(physics.get()),
                             static_cast<EngineService*>(input.get())})
      if (engine && s) engine->RemoveService(s);
  }
};

Services::Services() : impl_(std::make_unique<Impl>()) {}

// What a desktop player expects of a game window: full screen on F11 and
// Alt+Enter, F12 for a screenshot, a level that pauses when the window loses
// the focus (the game reads Application::isFocused) and silence while the
// window cannot be seen.
void Services::Impl::OnDesktopEvent(const SDL_Event& e) {
  if (e.type == SDL_KEYDOWN && !e.key.repeat) {
    SDL_Scancode sc = e.key.keysym.scancode;
    bool altEnter = (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT);
    if (sc == SDL_SCANCODE_F11 || altEnter) {
      Screen::SetFullScreen(!Screen::fullScreen());
      if (window) window->ApplySettings();
    } else if (sc == SDL_SCANCODE_F12 && window) {
      std::string dir = ScreenshotDir();
      std::error_code ec;
      std::filesystem::create_directories(dir, ec);
      std::string file = NewScreenshotPath(dir);
      if (window->SaveScreenshot(file)) log::Info("screenshot saved to ", file);
      else log::Warn("cannot save a screenshot in ", dir);
    }
    return;
  }
  if (e.type != SDL_WINDOWEVENT) return;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: Application::SetFocused(true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: Application::SetFocused(false); break;
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
      if (audio) audio->SetQuiet(true);
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_EXPOSED:
      if (audio) audio->SetQuiet(false);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (window && !(SDL_GetWindowFlags(window->sdlWindow()) & SDL_WINDOW_FULLSCREEN)) {
        windowedW = e.window.data1;
        windowedH = e.window.data2;
      }
      break;
    default: break;
  }
}

// The next start opens the window as the player left it.
void Services::Impl::RememberWindow() {
  if (!remember || !window || !PrefsStore::isOpen()) return;
  if (windowedW >= 64 && windowedH >= 64) {
    PrefsStore::SetInt(kWindowWidthKey, windowedW);
    PrefsStore::SetInt(kWindowHeightKey, windowedH);
  }
  PrefsStore::SetInt(kWindowFullScreenKey, Screen::fullScreen() ? 1 : 0);
}
Services::~Services() = default;

namespace {
// The UI's faces come from the style sheet; a sheet that is missing or
// broken leaves the built-in choice, with a word in the log.
void ReadStyleFaces(const std::string& file, UIService::Options& o) {
  std::ifstream in(file);
  if (!in) return;
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  const nlohmann::json* faces = j.is_object() && j.contains("faces") ? &j["faces"] : nullptr;
  if (!faces || !faces->is_object()) {
    log::Warn(file, ": no \"faces\" object; the UI keeps its built-in fonts");
    return;
  }
  auto take = [&](const char* key, std::string& into) {
    if (!faces->contains(key)) return;
    const nlohmann::json& v = (*faces)[key];
    if (v.is_string()) into = v.get<std::string>();
    else log::Warn(file, ": faces.", key, " must be a file path");
  };
  take("text", o.fontFile);
  take("display", o.displayFontFile);
  take("icon", o.iconFontFile);
}
}  // namespace

namespace {
bool HasDisplay() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  const char* v = std::getenv("SDL_VIDEODRIVER");
  return (d && *d) || (w && *w) || (v && *v);
}
}  // namespace

bool Services::Start(Engine& engine, const Options& o, std::string& error) {
  Impl& s = *impl_;
  s.engine = &engine;
  const bool drawing = !o.headless || !o.screenshot.empty();
  s.windowed = !o.headless;
  // A run that draws nothing keeps no picture's pixels (only their sizes).
  Texture::SetDecodePixels(drawing);

  // A player's sound device opens on a worker while the window comes up:
  // neither waits for the other before the first frame.
  std::future<std::unique_ptr<AudioService>> deviceAudio;
  if (s.windowed && o.screenshot.empty() && o.audioDump.empty()) {
    AudioService::PrepareDeviceOpen();  // before the worker exists: it touches the environment
    deviceAudio = std::async(std::launch::async, [] { return AudioService::Open(AudioMode::Device); });
  }

  if (drawing) {
    if (!HasDisplay()) {
      if (s.windowed && o.screenshot.empty()) {
        error = "no display to open a window on (DISPLAY is not set); run with --headless, or "
                "--screenshot FILE to render offscreen";
        return false;
      }
      setenv("SDL_VIDEODRIVER", "offscreen", 1);  // render with no display at all
    }
    WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.fullScreen = o.fullscreen;
    wo.hidden = !s.windowed;
    s.window = Window::Open(wo, error);
    if (!s.window) return false;
  }

  s.input = std::make_unique<InputService>();
  engine.AddService(s.input.get());
  if (s.windowed) {
    s.quitListener = Input::AddEventListener([](const SDL_Event& e) {
      if (e.type == SDL_QUIT) Application::Quit();  // closing the window ends the run cleanly
    });
    s.desktopListener = Input::AddEventListener([&s](const SDL_Event& e) { s.OnDesktopEvent(e); });
    s.remember = o.screenshot.empty();  // a scripted screenshot is not the player's window
    if (!o.fullscreen) SDL_GetWindowSize(s.window->sdlWindow(), &s.windowedW, &s.windowedH);
  }

  if (s.window) {
    // Pointers land on the letterboxed picture, not on the raw window.
    Window* w = s.window.get();
    Input::SetWindowMapping([w](Vec2 p, Vec2 size) {
      float kx = size.x > 0 ? static_cast<float>(w->drawableWidth()) / size.x : 1.0f;
      float ky = size.y > 0 ? static_cast<float>(w->drawableHeight()) / size.y : 1.0f;
      float sx = 0, sy = 0;
      w->WindowToScreen(p.x * kx, p.y * ky, sx, sy);
      return Vec2(sx, sy);
    });
  }

  s.physics = std::make_unique<PhysicsWorld>();
  engine.AddService(s.physics.get());

  // A recorded run mixes on the loopback device in simulated time. Other runs
  // without a window or with a scripted screenshot open no sound at all:
  // sources keep their state on the game's clock, and nothing is decoded
  // that no one will hear.
  if (!o.audioDump.empty()) {
    s.audio = AudioService::Open(AudioMode::Loopback);
    if (!s.audio) {
      error = "--audio-dump needs OpenAL's loopback device, which cannot be opened here";
      return false;
    }
    if (!s.audio->RecordTo(o.audioDump, error)) return false;
  } else if (deviceAudio.valid()) {
    s.audio = deviceAudio.get();
  }
  if (s.audio) engine.AddService(s.audio.get());

  if (s.window) {
    s.render = std::make_unique<RenderService>(*s.window);
    engine.AddService(s.render.get());
  }
  UIService::Options uo;
  uo.drawWithoutWindow = s.window != nullptr;  // headless: layout for pointers only, nothing to draw
  ReadStyleFaces(Assets::ContentRoot() + "/ui/style.json", uo);
  // A player's window shows the splash picture first; the glyphs come a frame later.
  uo.fontsInBackground = s.windowed && o.screenshot.empty();
  s.ui = std::make_unique<UIService>(uo);
  engine.AddService(s.ui.get());

  // Ads come last: their screens take the pointers the UI has just sorted
  // and draw over everything.
  std::string adsDir = Assets::ContentRoot() + "/ads";
  std::string server = o.adServer;
  if (server.empty()) {
    // The network a build talks to is a setting of the house-ads file.
    std::ifstream in(adsDir + "/ads.json");
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_discarded() && j.is_object() && j.value("server", nlohmann::json()).is_string())
      server = j["server"].get<std::string>();
  }
  ads::AdServiceOptions ao;
  if (!server.empty()) {
    std::string aerr;
    ao.source = ads::MakeNetworkSource(server, ads::NetworkLimits{}, aerr);
    if (!ao.source) log::Error("ads: ", aerr, "; showing the house ads instead");
  }
  if (!ao.source) ao.source = ads::MakeEmbeddedSource(adsDir);
  // The house ads are the quiet default; an ad server is worth a line.
  if (!server.empty()) log::Info("ads: ", ao.source->name());
  s.ads = std::make_unique<ads::AdService>(std::move(ao));
  engine.AddService(s.ads.get());
  return true;
}

void Services::Present() {
  if (impl_->window) impl_->window->Present();
}

bool Services::SaveScreenshot(const std::string& file, std::string& error) {
  if (!impl_->window) {
    error = "screenshots need the renderer";
    return false;
  }
  if (!impl_->window->SaveScreenshot(file)) {
    error = "cannot write the screenshot to '" + file + "'";
    return false;
  }
  log::Info("screenshot: ", file);
  return true;
}

void Services::Pace(std::chrono::steady_clock::time_point frameStart) {
  int fps = Application::targetFrameRate();
  if (fps <= 0 || fps >= 600) return;
  auto budget = std::chrono::duration<double>(1.0 / fps);
  auto spent = std::chrono::steady_clock::now() - frameStart;
  if (spent < budget) std::this_thread::sleep_for(budget - spent);
}

}  // namespace sky::app
