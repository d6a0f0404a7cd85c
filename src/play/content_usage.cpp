/*
 * Collects the type names and track piece kinds written in the JSON files below the content root,
 * then lists the registered types and kinds that are not among them.
 */
#include "play/content_usage.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/core/assets.h"
#include "platform/core/content_loader.h"
#include "platform/core/reflection.h"
#include "platform/physics/track_piece.h"

namespace fs = std::filesystem;

ContentUsage FindUnusedContent(const std::vector<std::string>& byCode) {
  std::set<std::string> types, kinds;
  std::error_code ec;
  fs::path root = sky::Assets::ContentRoot();
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".json") continue;
    nlohmann::json doc;
    std::string err;
    if (!sky::ContentLoader::ReadFile(it->path().string(), doc, err)) continue;  // the loader's check reports it
    // Descends through nested objects and arrays, so a type counts at whatever depth it is
    // written.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
      if (j.is_object()) {
        auto t = j.find("type");
        if (t != j.end() && t->is_string()) {
          types.insert(t->get<std::string>());
          auto k = j.find("kind");
          // A track piece with no kind, or one that is not a string, counts as "straight".
          if (*t == "TrackPiece") kinds.insert(k != j.end() && k->is_string() ? k->get<std::string>() : "straight");
        }
        for (const auto& [key, v] : j.items()) walk(v);
      } else if (j.is_array()) {
        for (const auto& v : j) walk(v);
      }
    };
    walk(doc);
  }
  ContentUsage out;
  for (const sky::TypeInfo* t : sky::TypeInfo::All()) {
    // Types without a create function cannot be placed from content, so they are not reported.
    if (!t->create || types.count(t->name)) continue;
    if (std::find(byCode.begin(), byCode.end(), t->name) != byCode.end()) continue;
    out.unusedTypes.push_back(t->name);
  }
  for (const auto& [name, value] : sky::EnumNames<sky::TrackPieceKind>::List())
    if (!kinds.count(name)) out.unusedPieceKinds.push_back(name);
  // Sorts the types alone; the piece kinds keep the order of the enum's name list.
  std::sort(out.unusedTypes.begin(), out.unusedTypes.end());
  return out;
}
