// Reads scene and template files (JSON, see content/FORMAT.md) into objects.
// Errors name the file, the object path and the field; whatever can be built
// is built, so one bad entry never stops a scene.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"

namespace sky {

class Scene;

class ContentLoader {
 public:
  // Parses a file; false with a message naming the file (and the line) on failure.
  // Files bigger than 32 MiB or nested deeper than 256 levels are refused.
  static bool ReadFile(const std::string& file, nlohmann::json& out, std::string& error);
  // The same for text already in memory; `file` names it in messages.
  static bool ParseText(const std::string& text, const std::string& file, nlohmann::json& out,
                        std::string& error);

  // Builds the objects of `objects` (an array) as roots of `scene` or children
  // of `parent`. They come back suspended: no callbacks until Activate.
  static std::vector<GameObject*> Build(const nlohmann::json& objects, const std::string& file,
                                        Scene* scene, Transform* parent,
                                        std::vector<std::string>& errors);

  // Wakes built objects: Awake and OnEnable object by object in order.
  static void Activate(const std::vector<GameObject*>& roots);
};

}  // namespace sky
