// The real game in-process, headless: the engine with its real services, the
// store and the analytics sink on a data folder, and the run-wide statics as
// a fresh launch has them; with the helpers the flows drive it by (frames at
// 60 fps, objects by root and path, the HUD's and panels' own controls).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ads/google_ad_mob_controller.h"
#include "ads/load_interstitial.h"
#include "platform/analytics/analytics.h"
#include "platform/app/app.h"
#include "platform/app/services.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/button.h"
#include "platform/ui/event_trigger.h"
#include "dev/auto_driver.h"
#include "play/my_level_manager.h"
#include "state/global_script.h"

namespace e2e {

class InProcessGame {
 public:
  ~InProcessGame() { Stop(); }

  // Opens the store and analytics on `data` and starts the services;
  // `options` may change the command line the game sees (an ad server).
  bool Start(const std::filesystem::path& data, std::string& err,
             const std::function<void(sky::app::Options&)>& options = {}) {
    sky::Assets::SetContentRoot(SKY_CONTENT_DIR);
    sky::Application::SetHeadless(true);
    sky::PrefsStore::Open(data.string());
    sky::Analytics::Open(data.string());
    GlobalScript::CheckPointTrigger = false;
    GlobalScript::LastCheckPointPos = {};
    MyLevelManager::updatedLevelIndex = 0;
    MyLevelManager::LevelIndexCheck = 0;
    AutoDriver::engaged = false;
    GoogleAdMobController::Instance.reset();
    LoadInterstitial::Instance.reset();
    engine_ = std::make_unique<sky::Engine>();
    services_ = std::make_unique<sky::app::Services>();
    sky::app::Options o;
    o.headless = true;
    if (options) options(o);
    return services_->Start(*engine_, o, err);
  }
  // Everything closed again; the data folder stays.
  void Stop() {
    if (!engine_) return;
    AutoDriver::engaged = false;
    services_.reset();
    engine_.reset();
    sky::Analytics::Close();
    sky::PrefsStore::Close();
    sky::Assets::ClearCache();
  }
  sky::Engine* engine() { return engine_.get(); }

  void Frame() { engine_->Frame(1.0f / 60.0f); }
  // Runs frames until `done` holds; false if `seconds` of frames pass first.
  bool RunUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  void RunFor(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) Frame();
  }

  static sky::GameObject* At(const std::string& root, const std::string& path) {
    sky::GameObject* r = sky::GameObject::Find(root);
    if (!r) return nullptr;
    if (path.empty()) return r;
    sky::Transform* t = r->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
  }
  static bool Active(sky::GameObject* g) { return g && g->activeInHierarchy(); }

 private:
  std::unique_ptr<sky::Engine> engine_;
  std::unique_ptr<sky::app::Services> services_;
};

}  // namespace e2e
