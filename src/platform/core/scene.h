// Scenes: the build list, loading (single or additive, immediate or
// asynchronous), the active scene and objects kept across loads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/async.h"
#include "platform/core/game_object.h"

namespace sky {

class Scene {
 public:
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  bool isLoaded() const { return loaded_; }
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  std::vector<GameObject*> GetRootGameObjects() const;

 private:
  friend class SceneManager;
  friend class GameObject;
  friend class Transform;
  friend class Engine;
  friend class ContentLoader;
  friend struct GameObject::Internal;
  friend void DontDestroyOnLoad(GameObject*);
  std::string name_;
  int buildIndex_ = -1;
  bool loaded_ = false;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

enum class LoadSceneMode { Single, Additive };

class SceneManager {
 public:
  // Immediate loads take effect at the end of the current frame.
  static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  static void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Asynchronous loads complete at the end of the next frame.
  static AsyncOp LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  static AsyncOp LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  static AsyncOp UnloadSceneAsync(const std::string& name);

  static Scene* GetActiveScene();
  static bool SetActiveScene(Scene* scene);
  static Scene* GetSceneByName(const std::string& name);
  static int sceneCount();
  static Scene* GetSceneAt(int i);
  // The scene that holds objects marked to survive loads.
  static Scene* DontDestroyOnLoadScene();

  // The build list, from content/build.json.
  static int sceneCountInBuildSettings();
  static std::string SceneNameAt(int buildIndex);
  static int BuildIndexOf(const std::string& name);  // -1 when not in the list
  // Reads content/build.json again on next use (tools and tests that rewrite it).
  static void ReloadBuildList();
};

// Marks a root object (or the root of the given object) to survive scene loads.
void DontDestroyOnLoad(GameObject* obj);

}  // namespace sky
