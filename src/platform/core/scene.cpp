/*
 * Passes scene loads and unloads to the engine's queue as closures, and answers queries about
 * loaded scenes and the build list. Asynchronous requests return an operation that the closure
 * completes once its work is done. Build indexes come from build.json, read once per content root
 * and cached until ReloadBuildList. The engine's keepScene sits in the same list as the others,
 * but is left out of counts and indexes and can be neither unloaded nor made active by request.
 */
#include "platform/core/scene.h"

#include <map>

#include "platform/core/assets.h"
#include "platform/core/content_loader.h"
#include "platform/core/engine.h"
#include "platform/core/game_object_internal.h"
#include "platform/core/log.h"

namespace sky {

// A snapshot of plain pointers: roots added or destroyed later do not change it.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  for (auto& r : roots_) out.push_back(r.get());
  return out;
}

namespace {
std::map<std::string, std::vector<std::string>>& BuildListCache() {
  static std::map<std::string, std::vector<std::string>> cache;  // per content root
  return cache;
}

// A build-list entry names a file under scenes/: no folders, no way out.
bool IsSceneName(const std::string& s) {
  // Both slashes are refused on every platform, as is a NUL, where C file calls would end the
  // path. "level1" passes; "a/b" and ".." do not.
  return !s.empty() && s.find('/') == std::string::npos && s.find('\\') == std::string::npos &&
         s.find('\0') == std::string::npos && s != "." && s != "..";
}

const std::vector<std::string>& BuildList() {
  auto& cache = BuildListCache();
  auto it = cache.find(Assets::ContentRoot());
  if (it != cache.end()) return it->second;
  std::vector<std::string> names;
  nlohmann::json doc;
  std::string err;
  std::string file = Assets::Resolve("build.json");
  if (ContentLoader::ReadFile(file, doc, err)) {
    if (doc.contains("scenes") && doc["scenes"].is_array()) {
      // For ["menu", "a/b", "race"] the result is "menu", "", "race", so "race" keeps index 2.
      for (auto& s : doc["scenes"])
        if (s.is_string() && IsSceneName(s.get<std::string>())) names.push_back(s.get<std::string>());
        else {
          // The slot stays (empty) so that later scenes keep their build index.
          names.emplace_back();
          if (s.is_string()) log::Error(file, ": scenes: '", s.get<std::string>(), "' is not a scene name (no folders); skipped");
          else log::Error(file, ": scenes: every entry must be a scene name");
        }
    } else {
      log::Error(file, ": expected \"scenes\": [names in build order]");
    }
  } else {
    log::Error("build list: ", err);
  }
  // A failed read is cached as an empty list, so the error is logged once for this root and not on
  // every lookup.
  return cache[Assets::ContentRoot()] = names;
}

void DoLoad(const std::string& name, LoadSceneMode mode, AsyncOp op) {
  Engine::Get().LoadSceneNow(name, mode);
  if (op) op->Complete();
}
}  // namespace

// The next lookup reads the file again. References obtained from BuildList dangle after this, so
// none may be held across it.
void SceneManager::ReloadBuildList() { BuildListCache().clear(); }

// Rejected entries count too, since they keep their slots.
int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(BuildList().size()); }

// Returns a copy. An empty string means either an index out of range or a rejected entry; the
// loads by index refuse both.
std::string SceneManager::SceneNameAt(int i) {
  const auto& l = BuildList();
  return i >= 0 && i < static_cast<int>(l.size()) ? l[static_cast<size_t>(i)] : std::string();
}

// A name listed twice gives its first index, an absent one -1.
int SceneManager::BuildIndexOf(const std::string& name) {
  const auto& l = BuildList();
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i] == name) return static_cast<int>(i);
  return -1;
}

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  // The name is captured by value, since the closure may run after the caller's string is gone. It
  // is not checked against the build list here.
  Engine::Get().QueueSceneLoad([name, mode] { DoLoad(name, mode, nullptr); }, false);
}

void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
  std::string name = SceneNameAt(buildIndex);
  if (name.empty()) {
    log::Error("LoadScene: no scene at build index ", buildIndex);
    return;
  }
  LoadScene(name, mode);
}

AsyncOp SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  auto op = std::make_shared<AsyncOperation>();
  op->SetProgress(0.1f);
  // The closure shares ownership of the operation, which therefore lives until completion even if
  // the caller drops it.
  Engine::Get().QueueSceneLoad([name, mode, op] { DoLoad(name, mode, op); }, true);
  return op;
}

AsyncOp SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  std::string name = SceneNameAt(buildIndex);
  if (name.empty()) {
    log::Error("LoadSceneAsync: no scene at build index ", buildIndex);
    auto op = std::make_shared<AsyncOperation>();
    // Completed at once, so that code waiting on the operation is not left waiting for a load that
    // was never queued.
    op->Complete();
    return op;
  }
  return LoadSceneAsync(name, mode);
}

AsyncOp SceneManager::UnloadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  Engine::Get().QueueSceneLoad(
      [name, op] {
        Engine& e = Engine::Get();
        // Looked up when the closure runs, because the scene may have come or gone since the
        // request.
        Scene* s = GetSceneByName(name);
        // The loop below ends only because DestroyNow takes each root out of the scene's list.
        if (s && s != e.keepScene) {
          while (!s->roots().empty()) e.DestroyNow(s->roots().back().get());
          // Noted before the erase, which frees the scene.
          bool wasActive = e.activeScene == s;
          std::erase_if(e.scenes, [s](const std::unique_ptr<Scene>& x) { return x.get() == s; });
          if (wasActive) {
            // The first remaining scene takes over. If there is none this stays null, and
            // GetActiveScene falls back on keepScene.
            e.activeScene = nullptr;
            for (auto& x : e.scenes)
              if (x.get() != e.keepScene) {
                e.activeScene = x.get();
                break;
              }
          }
        }
        // Also reached when there was nothing to unload, so waiting code goes on either way.
        op->Complete();
      },
      true);
  return op;
}

Scene* SceneManager::GetActiveScene() {
  // With no engine the answer is null.
  Engine* e = Engine::TryGet();
  if (!e) return nullptr;
  return e->activeScene ? e->activeScene : e->keepScene;
}

bool SceneManager::SetActiveScene(Scene* scene) {
  Engine& e = Engine::Get();
  if (!scene || !scene->isLoaded() || scene == e.keepScene) return false;
  e.activeScene = scene;
  return true;
}

// Searches keepScene as well; of several scenes with one name, the first in the list is returned.
Scene* SceneManager::GetSceneByName(const std::string& name) {
  for (auto& s : Engine::Get().scenes)
    if (s->name() == name) return s.get();
  return nullptr;
}

int SceneManager::sceneCount() {
  int n = 0;
  for (auto& s : Engine::Get().scenes)
    if (s.get() != Engine::Get().keepScene) ++n;
  return n;
}

Scene* SceneManager::GetSceneAt(int i) {
  for (auto& s : Engine::Get().scenes) {
    if (s.get() == Engine::Get().keepScene) continue;
    // Counts down past the scenes that qualify: with keepScene, A, B and i = 1, A lowers i to 0
    // and B is returned. A negative or too large i gives null.
    if (i-- == 0) return s.get();
  }
  return nullptr;
}

Scene* SceneManager::DontDestroyOnLoadScene() { return Engine::Get().keepScene; }

}  // namespace sky
