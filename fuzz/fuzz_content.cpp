// Feeds one content file to the loader the way the game reads it, then runs
// a few frames of what it built. Built once per kind of file (FUZZ_KIND):
//   1 scene, 2 template, 3 level, 4 vehicle, 5 material, 6 build list.
// The game's content is copied to a scratch folder once, and the input takes
// the place of one file in it, so that templates, materials and sounds the
// input names are the real ones. A level and a vehicle take the place of the
// first career level and the first car and are loaded by the gameplay scene
// itself, with the game's services (physics, the vehicle package, sound on
// the null device): its level manager builds the level, its spawner loads
// the car by reference and the countdown starts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/app/app.h"
#include "platform/app/services.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/material.h"
#include "platform/store/prefs_store.h"

#ifndef FUZZ_KIND
#error "FUZZ_KIND names the kind of content file"
#endif

namespace fs = std::filesystem;
using namespace sky;

namespace {
std::string g_root;

const char* InputFile() {
  switch (FUZZ_KIND) {
    case 1: return "scenes/Fuzz.json";
    case 2: return "resources/Fuzz/Input.json";
    case 3: return "resources/Levels/Level1.json";
    case 4: return "vehicles/Car0.json";
    case 5: return "materials/Fuzz.json";
    default: return "build.json";
  }
}

void Write(const std::string& rel, const uint8_t* data, size_t size) {
  std::ofstream out(g_root + "/" + rel, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_root = (fs::temp_directory_path() / ("skyramp-fuzz-" + std::to_string(getpid()))).string();
  std::error_code ec;
  fs::remove_all(g_root, ec);
  fs::copy(SKY_CONTENT_DIR, g_root, fs::copy_options::recursive, ec);
  fs::create_directories(g_root + "/resources/Fuzz", ec);
  Assets::SetContentRoot(g_root);
  log::SetEcho(false);
  PrefsStore::DeleteAll();  // the in-memory store, said once here
  std::atexit([] {
    std::error_code e;
    fs::remove_all(g_root, e);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Write(InputFile(), data, size);
  Assets::ClearCache();
  auto engine = std::make_unique<Engine>();
  if (FUZZ_KIND == 3 || FUZZ_KIND == 4) {
    auto services = std::make_unique<app::Services>();
    app::Options o;
    o.headless = true;
    std::string err;
    if (services->Start(*engine, o, err)) {
      PrefsStore::SetInt("SelectedMode", 0);
      PrefsStore::SetInt("SelectedLevel", 0);
      PrefsStore::SetInt("SelectedCar", 0);
      engine->LoadSceneNow("GamePlay", LoadSceneMode::Single);
      // Past the level build, the asset unload and the vehicle's load.
      for (int i = 0; i < 40; ++i) engine->Frame(1.0f / 60.0f);
    }
    services.reset();  // before the engine they serve
    engine.reset();
    Assets::ClearCache();
    return 0;
  }
  if (FUZZ_KIND == 1) {
    engine->LoadSceneNow("Fuzz", LoadSceneMode::Single);
  } else if (FUZZ_KIND == 6) {
    SceneManager::ReloadBuildList();
    engine->NewScene("Fuzz");
    int n = SceneManager::sceneCountInBuildSettings();
    for (int i = 0; i < n && i < 3; ++i) {
      std::string name = SceneManager::SceneNameAt(i);
      SceneManager::BuildIndexOf(name);
      // Only what the input names beyond the shipped scenes: those are loaded by the scene target.
      if (name != "GamePlay" && name != "Sandbox" && name != "TestBench")
        engine->LoadSceneNow(name, LoadSceneMode::Additive);
    }
  } else if (FUZZ_KIND == 5) {
    engine->NewScene("Fuzz");
    Assets::Load<Material>("materials/Fuzz.json");
  } else {
    engine->NewScene("Fuzz");
    if (std::shared_ptr<Template> t = Resources::Load("Fuzz/Input")) Instantiate(*t);
  }
  for (int i = 0; i < 3; ++i) engine->Frame(1.0f / 60.0f);
  engine.reset();
  Assets::ClearCache();
  return 0;
}
