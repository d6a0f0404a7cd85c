// Assets: templates and other content files loaded by path, either from
// resources ("Levels/…", "Others/…", "MegaRamps/…" under content/resources) or
// through an asset reference (a path under content/) with a load handle.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/async.h"
#include "platform/core/object.h"
#include "platform/math/vec.h"

namespace sky {

class GameObject;
class Transform;

class Asset : public Object {
 public:
  const std::string& path() const { return path_; }
  void SetPath(std::string p) { path_ = std::move(p); }

 private:
  std::string path_;
};

// A parsed object tree that can be instantiated any number of times.
class Template final : public Asset {
 public:
  std::shared_ptr<const nlohmann::json> root;  // the "object" of the file (never null once loaded)
  std::string file;     // for error messages
};

template <class T> using AssetPtr = std::shared_ptr<T>;

// Loaders by asset type; services (sound, rendering) register theirs.
class Assets {
 public:
  using Loader = std::function<std::shared_ptr<Asset>(const std::string& file, std::string& error)>;
  template <class T> static void RegisterLoader(Loader l) { Loaders()[typeid(T)] = std::move(l); }

  // Loads (or returns the cached) asset of type T at `path` under content/.
  // Null with an error line naming the path when it cannot be loaded.
  template <class T> static std::shared_ptr<T> Load(const std::string& path) {
    return std::static_pointer_cast<T>(LoadTyped(typeid(T), path));
  }
  static std::shared_ptr<Asset> LoadTyped(std::type_index type, const std::string& path);

  // The content folder (set by the app; tests set their own).
  static const std::string& ContentRoot();
  static void SetContentRoot(const std::string& dir);
  static std::string Resolve(const std::string& path);  // absolute file name
  // "" for a path that stays inside the content folder, else why not
  // (absolute, "..", empty): content and the command line name files only there.
  static std::string CheckContentPath(const std::string& path);
  // What is wrong with a file the content is about to be read from, or "":
  // only regular files are content (a named pipe would block the loading for
  // ever, a device would be read until memory ran out), and a link inside the
  // content folder may not lead out of it. A file that is not there is "":
  // the loader that opens it says so.
  static std::string CheckContentFile(const std::string& file);

  // Drops cached assets that nothing else holds.
  static AsyncOp UnloadUnusedAssets();
  static size_t CachedCount();
  static void ClearCache();

 private:
  static std::map<std::type_index, Loader>& Loaders();
};

class Resources {
 public:
  // A template under content/resources ("Levels/Level1"); null when missing.
  static std::shared_ptr<Template> Load(const std::string& path);
};

// Instantiation of templates and of live objects.
GameObject* Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent = nullptr);
GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
GameObject* Instantiate(GameObject* original, Vec3 position, Quat rotation, Transform* parent = nullptr);
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);

// A handle on an asynchronous asset load: valid until released.
template <class T>
class AssetHandle {
 public:
  AssetHandle() = default;
  bool IsValid() const { return state_ != nullptr; }
  bool IsDone() const { return state_ && state_->op->isDone(); }
  std::shared_ptr<T> Result() const { return state_ ? std::static_pointer_cast<T>(state_->asset) : nullptr; }
  AsyncOp operation() const { return state_ ? state_->op : nullptr; }
  void Release() { state_.reset(); }
  void OnCompleted(std::function<void(AssetHandle<T>&)> fn) {
    auto s = state_;
    if (!s) return;
    s->op->OnCompleted([s, fn](AsyncOperation&) {
      AssetHandle<T> h;
      h.state_ = s;
      fn(h);
    });
  }

  struct State {
    AsyncOp op;
    std::shared_ptr<Asset> asset;
  };
  std::shared_ptr<State> state_;
};

// Schedules a load that completes at the end of the next frame.
void QueueAsyncLoad(std::function<void()> work, AsyncOp op);

// A reference to an asset by path, loaded through a handle.
class AssetReference {
 public:
  AssetReference() = default;
  explicit AssetReference(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  bool RuntimeKeyIsValid() const { return !path_.empty(); }

  template <class T> AssetHandle<T> LoadAssetAsync() const {
    AssetHandle<T> h;
    h.state_ = std::make_shared<typename AssetHandle<T>::State>();
    h.state_->op = std::make_shared<AsyncOperation>();
    auto st = h.state_;
    std::string p = path_;
    QueueAsyncLoad([st, p] { st->asset = Assets::LoadTyped(typeid(T), p); }, st->op);
    return h;
  }
  // Instantiates the referenced template once loaded; the instance is released
  // with ReleaseInstance.
  AssetHandle<Template> InstantiateAsync(Vec3 position, Quat rotation,
                                         std::function<void(GameObject*)> done) const;
  static bool ReleaseInstance(GameObject* instance);

 private:
  std::string path_;
};

}  // namespace sky
