/*
 * Applies the same two placement rules to live components and to scene files. HopAllowed and
 * SurvivorAllowed answer a running component with a bool and log the breach. CheckScene instead
 * reads the JSON, finds the scene's build index and lets Walk descend through the object tree,
 * gathering messages in one list.
 */
#include "flow/scene_rules.h"

#include <nlohmann/json.hpp>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/content_loader.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace flow {

int HopTarget(const std::string& type) {
  if (type == "LoadingScript") return 1;
  if (type == "WaitForNextScene") return 2;
  return -1;
}

namespace {
std::string PathOf(const sky::GameObject* g) {
  std::string p = g->name;
  // Climbs from the parent to the root, putting each name in front, which gives a path such as
  // Canvas/Panel/Button.
  for (sky::Transform* t = g->transform()->parent(); t; t = t->parent()) p = t->gameObject()->name + "/" + p;
  return p;
}
}  // namespace

bool HopAllowed(const sky::Component* hop, const char* type, int target) {
  sky::Scene* s = hop->gameObject()->scene();
  // A hop outside any scene passes, since there is no index to compare.
  if (!s || s->buildIndex() != target) return true;
  sky::log::Error("scenes/", s->name(), ".json: ", PathOf(hop->gameObject()), ": ", type, " would load build index ",
                  target, ", its own scene, again and again; it does nothing");
  return false;
}

bool SurvivorAllowed(const sky::Component* overlay, const char* type) {
  if (!overlay->transform()->parent()) return true;
  sky::Scene* s = overlay->gameObject()->scene();
  sky::log::Error("scenes/", s ? s->name() : std::string("?"), ".json: ", PathOf(overlay->gameObject()), ": ", type,
                  " survives scene loads only on a root object; it is not kept");
  return false;
}

namespace {
void Walk(const nlohmann::json& obj, const std::string& parentPath, bool root, const std::string& file,
          int buildIndex, std::vector<std::string>& out) {
  if (!obj.is_object()) return;
  // An object without a usable name still needs a place in the path, so it appears as GameObject.
  std::string name = obj.contains("name") && obj["name"].is_string() ? obj["name"].get<std::string>() : "GameObject";
  std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  if (obj.contains("components") && obj["components"].is_array()) {
    for (const auto& c : obj["components"]) {
      // A malformed entry is passed over so that the components after it are still checked.
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
      std::string type = c["type"].get<std::string>();
      int target = HopTarget(type);
      // WaitForNextScene in the scene with build index 2 is a breach; in index 1 it is not. The
      // test for target >= 0 keeps the -1 of ordinary components from matching a negative build
      // index.
      if (target >= 0 && target == buildIndex)
        out.push_back(file + ": " + path + ": " + type + " loads build index " + std::to_string(target) +
                      ", which is this scene: it would reload it for ever");
      if (type == "loadingscreen" && !root)
        out.push_back(file + ": " + path + ": loadingscreen survives scene loads, so it must be a root object");
    }
  }
  // Children are passed root = false, so a loadingscreen at any depth below the top is reported.
  if (obj.contains("children") && obj["children"].is_array())
    for (const auto& ch : obj["children"]) Walk(ch, path, false, file, buildIndex, out);
}
}  // namespace

std::vector<std::string> CheckScene(const std::string& sceneName) {
  std::vector<std::string> out;
  std::string file = "scenes/" + sceneName + ".json";
  nlohmann::json doc;
  std::string err;
  // An unreadable file gives one message and ends the check, as there are no objects to walk.
  if (!sky::ContentLoader::ReadFile(sky::Assets::Resolve(file), doc, err)) {
    out.push_back(file + ": " + err);
    return out;
  }
  int index = sky::SceneManager::BuildIndexOf(sceneName);
  // Without an "objects" array the list stays empty, which reads the same as a scene with no
  // breach.
  if (doc.contains("objects") && doc["objects"].is_array())
    for (const auto& o : doc["objects"]) Walk(o, "", true, file, index, out);
  return out;
}

}  // namespace flow
