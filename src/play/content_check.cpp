/*
 * Builds the content files into throwaway scenes whose components never wake, then checks that
 * what they refer to exists and fits together. A load pass over the scene, resource, vehicle and
 * material folders comes first, then the build list, then the gameplay scene, whose lists lead on
 * to the vehicles, the showroom and each level with its finish. A new build replaces the one
 * before, so names and placements are copied out of the gameplay scene before anything else is
 * built. Findings collect in one report as errors or notes, and a repeated error is kept once.
 */
#include "play/content_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "menu/car_selection_scene.h"
#include "platform/core/assets.h"
#include "platform/core/content_loader.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/box_collider.h"
#include "platform/render/material.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/wheel_collider.h"
#include "play/my_level_manager.h"
#include "play/vehicle_spawner.h"

namespace fs = std::filesystem;
using sky::GameObject;
using sky::Vec3;

namespace {

constexpr const char* kPlayScene = "GamePlay";
constexpr const char* kShowroomScene = "AllCars";
// Scenes the game's code loads by name; each must be in the build list.
constexpr const char* kCodeScenes[] = {"GamePlay", "mainmenu_scene1", "mainmenu_scene", "AllCars", "SpinWheel"};
// The automated driver's line through a level, and the tags a level is made of.
constexpr const char* kPathName = "DrivePath";
constexpr const char* kFinishTag = "LevelComplete";
constexpr const char* kFailTag = "LevelFail";
constexpr const char* kCheckpointTag = "Checkpoint";
constexpr const char* kStartTag = "CarStartPos";
// Each scripted rotation's arming tag and the tag that lets it end: an armed
// rotation with no way to end turns the car for the rest of the level.
constexpr std::pair<const char*, const char*> kStuntPairs[] = {
    {"CarFlip", "CarFlipOut"}, {"CarHorizRotate", "CarHorizRotateStop"}, {"CarVerticleRotate", "CarVerticleRotateStop"}};
// The driver steers point to point, the finish volume being the last point:
// a leg longer than this has no line to follow over whatever lies between.
constexpr float kMaxLegMetres = 250;
// A checkpoint farther than this from the line is never driven through.
constexpr float kCheckpointReachMetres = 60;
// Tighter than the leg limit, which also applies to the stretch from the spawn point to the first
// path point: a first point 200 m away breaks this limit alone, one 260 m away breaks both.
constexpr float kSpawnReachMetres = 150;

// Indexed by the mode number 0, 1 or 2 that CheckPlayScene and CheckLevel pass around, so the
// order must match the names and nameFields arrays there.
const char* const kModeNames[3] = {"career", "stunt", "mega ramp"};

struct Box {
  Vec3 lo{0.0f}, hi{0.0f};
  bool Contains(Vec3 p) const { return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z; }
  // Clamping moves the point to the nearest spot of the box, so a point inside gives 0. For a box
  // from (0,0,0) to (10,10,10), the point (13,5,14) clamps to (10,5,10) and the distance is 5.
  float DistanceTo(Vec3 p) const { return glm::length(glm::clamp(p, lo, hi) - p); }
};

// A box collider's world bounds from its fields and its transform (the
// check never wakes the objects, so there is no physics shape to ask).
Box WorldBox(const sky::BoxCollider& c) {
  const sky::Transform* t = c.transform();
  // Starts inside out, so that the first corner sets both bounds.
  Box b{Vec3(1e30f), Vec3(-1e30f)};
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i pick the side on x, y and z: i = 5 is binary 101 and gives +x, -y,
    // +z.
    Vec3 corner = c.center + 0.5f * c.size * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    // Each corner is turned before the bounds are taken, so a rotated collider gets the upright
    // box around it, which is larger than itself: a 2 by 2 footprint turned 45 degrees covers
    // about 2.8 by 2.8.
    Vec3 w = t->TransformPoint(corner);
    b.lo = glm::min(b.lo, w);
    b.hi = glm::max(b.hi, w);
  }
  return b;
}

std::string PathOf(const GameObject* o) {
  std::string p = o->name;
  // Climbs to the root and puts each parent's name in front, which gives "Root/Child/Leaf".
  for (const GameObject* q = o->parent(); q; q = q->parent()) p = q->name + "/" + p;
  return p;
}

// Visits the parent before its children and the children in order, so a search that keeps its
// first hit gets the topmost one of a branch. The callback must not add or remove children, as the
// loop runs over the live list.
void Walk(GameObject* o, const std::function<void(GameObject*)>& f) {
  f(o);
  for (const auto& c : o->children()) Walk(c.get(), f);
}

std::string Fmt(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

// Keeps references to the rules and the report, so both must outlive it.
struct Checker {
  Checker(const ContentCheckRules& r, ContentCheckReport& out) : rules(r), report(out) {}
  const ContentCheckRules& rules;
  ContentCheckReport& report;
  // Later passes build files that the load pass has already built and meet the same loader
  // messages again. The whole text is the key, so two wordings of one problem both stay.
  std::set<std::string> seen;  // errors once each

  void Error(const std::string& line) {
    if (seen.insert(line).second) report.errors.push_back(line);
  }
  void Error(const std::string& file, const std::string& object, const std::string& field, const std::string& what) {
    Error(file + ": " + object + ": " + field + ": " + what);
  }
  void Note(const std::string& line) { report.notes.push_back(line); }

  // Builds a scene or template file into a fresh scratch scene, suspended
  // (no component wakes), and keeps every loader message as an error.
  std::vector<GameObject*> Build(const std::string& rel) {
    // The objects an earlier Build returned go with the old scene, so a caller must copy what it
    // still needs before building again.
    sky::Engine::Get().NewScene("ContentCheck");
    nlohmann::json doc;
    std::string err;
    if (!sky::ContentLoader::ReadFile(sky::Assets::Resolve(rel), doc, err)) {
      Error(err);
      return {};
    }
    // Both file shapes become one array here, so a template builds like a scene with a single
    // object.
    nlohmann::json objects = nlohmann::json::array();
    if (doc.is_object() && doc.contains("objects")) objects = doc["objects"];
    else if (doc.is_object() && doc.contains("object")) objects.push_back(doc["object"]);
    else {
      Error(rel + ": (file): objects: neither \"objects\" (a scene) nor \"object\" (a template)");
      return {};
    }
    std::vector<std::string> errors;
    // Catches what is logged as an error during the build but not returned in the list. It must
    // exist before the build starts.
    sky::log::Capture capture;
    std::vector<GameObject*> roots =
        sky::ContentLoader::Build(objects, rel, sky::SceneManager::GetActiveScene(), nullptr, errors);
    // Goes before the captured lines; a message that arrives both ways has the same text once its
    // "error: " prefix of 7 characters is cut off, and Error then keeps one.
    for (const auto& e : errors) Error(e);
    for (const auto& l : capture.lines())
      if (l.rfind("error: ", 0) == 0) Error(l.substr(7));
    return roots;
  }

  static std::vector<std::string> Files(const std::string& dir, bool recursive) {
    std::vector<std::string> out;
    fs::path root = fs::path(sky::Assets::ContentRoot());
    std::error_code ec;
    // A folder that does not exist gives an empty list, not an error.
    if (!fs::is_directory(root / dir, ec)) return out;
    auto add = [&](const fs::directory_entry& e) {
      // Not only regular files: a pipe, a device or a link out of the folder
      // under a content name is refused by the loader, and named here.
      if (!e.is_directory(ec) && e.path().extension() == ".json")
        out.push_back(e.path().lexically_relative(root).generic_string());  // not through links
    };
    if (recursive)
      for (const auto& e : fs::recursive_directory_iterator(root / dir, ec)) add(e);
    else
      for (const auto& e : fs::directory_iterator(root / dir, ec)) add(e);
    // Directory iteration has no fixed order; sorting keeps the order of the report the same from
    // one run and machine to the next.
    std::sort(out.begin(), out.end());
    return out;
  }

  // ---- every file loads --------------------------------------------------

  void LoadEverything() {
    int files = 0;
    for (const auto& f : Files("scenes", false)) Build(f), ++files;
    for (const auto& f : Files("resources", true)) Build(f), ++files;
    for (const auto& f : Files("vehicles", false)) Build(f), ++files;
    // Materials are not object files, so they go through the asset loader instead of Build. The
    // capture is made anew for each file, so its lines belong to that file.
    for (const auto& f : Files("materials", false)) {
      sky::log::Capture capture;
      if (!sky::Assets::Load<sky::Material>(f)) {
        bool said = false;
        for (const auto& l : capture.lines())
          if (l.rfind("error: ", 0) == 0) Error(l.substr(7)), said = true;
        // A failure that logged nothing still gets an error, so that no material fails in silence.
        if (!said) Error(f, "(file)", "material", "does not load");
      }
      ++files;
    }
    sky::Engine::Get().NewScene("ContentCheck");
    Note("loaded " + std::to_string(files) + " files");
  }

  // ---- the build list and the scene names --------------------------------

  std::vector<std::string> buildList;

  // Checks both ways: each listed scene must have a file, and each scene the code loads by name
  // must be listed.
  void CheckBuildList() {
    nlohmann::json doc;
    std::string err;
    if (!sky::ContentLoader::ReadFile(sky::Assets::Resolve("build.json"), doc, err)) {
      Error(err);
      return;
    }
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
      Error("build.json", "(file)", "scenes", "missing: the build list is an array of scene names");
      return;
    }
    for (size_t i = 0; i < doc["scenes"].size(); ++i) {
      const auto& s = doc["scenes"][i];
      // The index counts the entries as they stand in the file, bad ones included, so the message
      // points at the right one.
      std::string field = "scenes[" + std::to_string(i) + "]";
      if (!s.is_string()) {
        Error("build.json", "(file)", field, "not a scene name");
        continue;
      }
      std::string name = s.get<std::string>();
      // Added before the file test, so a listed scene without a file is not also reported as
      // missing from the list.
      buildList.push_back(name);
      if (!fs::is_regular_file(sky::Assets::Resolve("scenes/" + name + ".json")))
        Error("build.json", "(file)", field, "scene \"" + name + "\" has no file scenes/" + name + ".json");
    }
    for (const char* s : kCodeScenes)
      if (std::find(buildList.begin(), buildList.end(), s) == buildList.end())
        Error("build.json", "(file)", "scenes", "scene \"" + std::string(s) + "\", which the game loads by name, is not in the build list");
  }

  // ---- the gameplay scene's lists and every level ------------------------

  struct LevelWorld {
    std::vector<GameObject*> roots;  // the level, and for career and stunt its finish object
  };

  void CheckPlayScene() {
    std::string file = std::string("scenes/") + kPlayScene + ".json";
    std::vector<GameObject*> roots = Build(file);
    MyLevelManager* lm = nullptr;
    VehicleSpawner* spawner = nullptr;
    for (GameObject* r : roots)
      Walk(r, [&](GameObject* o) {
        // The first one met in walk order is the one checked; a second in the scene is ignored.
        if (!lm) lm = o->GetComponent<MyLevelManager>();
        if (!spawner) spawner = o->GetComponent<VehicleSpawner>();
      });
    // Without the level manager there are no lists to follow, so the vehicles and the levels are
    // left unchecked as well.
    if (!lm) {
      Error(file, "(scene)", "MyLevelManager", "missing: no level can be built");
      return;
    }
    std::string lmPath = PathOf(lm->gameObject());
    auto field = [&](const char* f) { return std::string("MyLevelManager.") + f; };

    // The sizes the game is built for.
    const std::vector<std::string>* names[3] = {&lm->LevelName, &lm->GtStunt_LevelName, &lm->mega_LevelName};
    const char* nameFields[3] = {"LevelName", "GtStunt_LevelName", "mega_LevelName"};
    // A minimum: with levelsPerMode at 10, a list of 8 is reported and a list of 12 passes. With
    // listSizes off the same text becomes a note.
    for (int m = 0; m < 3; ++m) {
      int n = static_cast<int>(names[m]->size());
      Note(std::string(kModeNames[m]) + ": " + std::to_string(n) + " levels");
      if (n < rules.levelsPerMode) {
        std::string what = "holds " + std::to_string(n) + " levels; the " + kModeNames[m] + " mode offers " +
                           std::to_string(rules.levelsPerMode);
        if (rules.listSizes) Error(file, lmPath, field(nameFields[m]), what);
        else Note("(size rule off) " + file + ": " + lmPath + ": " + field(nameFields[m]) + ": " + what);
      }
    }
    auto sizeRule = [&](const char* f, size_t n) {
      Note(std::string(f) + ": " + std::to_string(n));
      // Unlike the level lists, these must match exactly; one environment too many is reported
      // just like one too few.
      if (static_cast<int>(n) == rules.environments) return;
      std::string what = "holds " + std::to_string(n) + "; the game offers " + std::to_string(rules.environments) + " environments";
      if (rules.listSizes) Error(file, lmPath, field(f), what);
      else Note("(size rule off) " + file + ": " + lmPath + ": " + field(f) + ": " + what);
    };
    sizeRule("skyBox", lm->skyBox.size());
    sizeRule("environments", lm->environments.size());
    for (size_t i = 0; i < lm->skyBox.size(); ++i)
      if (!lm->skyBox[i]) Error(file, lmPath, field("skyBox") + "[" + std::to_string(i) + "]", "no material");
    for (size_t i = 0; i < lm->environments.size(); ++i)
      if (!lm->environments[i]) Error(file, lmPath, field("environments") + "[" + std::to_string(i) + "]", "names no object");

    // Placements and finish names at least as long as the name lists.
    auto atLeast = [&](const char* f, size_t have, size_t need, const char* of) {
      // Applies whatever listSizes says, because a level without its placement is wrong at any
      // list size. Extra entries pass.
      if (have < need)
        Error(file, lmPath, field(f), "holds " + std::to_string(have) + ", fewer than the " + std::to_string(need) + " of " + of);
    };
    atLeast("LevelPos", lm->LevelPos.size(), lm->LevelName.size(), "LevelName");
    atLeast("LevelFinishPos", lm->LevelFinishPos.size(), lm->LevelName.size(), "LevelName");
    atLeast("GtStunt_LevelPos", lm->GtStunt_LevelPos.size(), lm->GtStunt_LevelName.size(), "GtStunt_LevelName");
    atLeast("GtStunt_LevelFinishPos", lm->GtStunt_LevelFinishPos.size(), lm->GtStunt_LevelName.size(), "GtStunt_LevelName");
    // Career and stunt share the one list of finish names, so it must cover the longer mode: with
    // 12 career and 15 stunt levels it needs 15 names.
    size_t finishes = std::max(lm->LevelName.size(), lm->GtStunt_LevelName.size());
    atLeast("LevelFinishName", lm->LevelFinishName.size(), finishes, "the longer of LevelName and GtStunt_LevelName");

    // Resolve the placements now: the next Build replaces this scene.
    struct Placement {
      // Tells an empty slot from a real placement at the origin, as both have the same position
      // and rotation.
      bool set = false;
      Vec3 position{0.0f};
      sky::Quat rotation = sky::math::Identity();
    };
    // An index past the end and a slot that names no object both leave the placement unset. World
    // values are copied, so the result stays good after the scene is gone.
    auto place = [](const std::vector<sky::Ref<sky::Transform>>& list, size_t i) {
      Placement p;
      if (i < list.size())
        if (sky::Transform* t = list[i].get()) p.set = true, p.position = t->position(), p.rotation = t->rotation();
      return p;
    };
    // All that the level loop needs, held by value, since the level manager no longer exists when
    // that loop runs.
    struct LevelJob {
      int mode;
      size_t index;
      std::string name, finishName;
      Placement level, finish;
    };
    std::vector<LevelJob> jobs;
    for (int m = 0; m < 3; ++m)
      for (size_t i = 0; i < names[m]->size(); ++i) {
        LevelJob j{m, i, (*names[m])[i], "", {}, {}};
        if (m == 0) j.level = place(lm->LevelPos, i), j.finish = place(lm->LevelFinishPos, i);
        if (m == 1) j.level = place(lm->GtStunt_LevelPos, i), j.finish = place(lm->GtStunt_LevelFinishPos, i);
        // Career and stunt levels need two placements and a finish name. For the name, the index
        // is held to the end of the list: with 10 names, the level at index 12 gets the one at
        // index 9.
        if (m < 2) {
          if (j.level.set == false) Error(file, lmPath, field(m == 0 ? "LevelPos" : "GtStunt_LevelPos") + "[" + std::to_string(i) + "]", "names no object");
          if (j.finish.set == false) Error(file, lmPath, field(m == 0 ? "LevelFinishPos" : "GtStunt_LevelFinishPos") + "[" + std::to_string(i) + "]", "names no object");
          // A short finish list has been named above; check what the game builds, the last entry.
          if (!lm->LevelFinishName.empty()) j.finishName = lm->LevelFinishName[std::min(i, lm->LevelFinishName.size() - 1)];
        } else {
          j.level.set = true;  // mega ramps stand at the origin
        }
        // A level with an unset placement is queued too and is then measured at the origin, so
        // distance errors for it can come from the missing placement named above.
        jobs.push_back(j);
      }

    std::string spawnerPath;
    // The spawn point.
    Vec3 spawn(0.0f);
    // Stays false without a spawner or a spawn point; CheckLevel then measures from the first path
    // point instead of from a made-up spawn at the origin.
    bool haveSpawn = false;
    if (!spawner) {
      Error(file, "(scene)", "VehicleSpawner", "missing: no vehicle can be spawned");
    } else {
      std::string sp = PathOf(spawner->gameObject());
      if (sky::Transform* t = spawner->vehicleSpawnPosition.get()) spawn = t->position(), haveSpawn = true;
      else Error(file, sp, "VehicleSpawner.vehicleSpawnPosition", "names no object: the vehicle has no spawn point");
      spawnerPath = sp;
    }

    // The vehicles and the showroom (each Build replaces the scratch scene).
    if (spawner) CheckVehicles(file, spawnerPath, *spawner);

    for (const LevelJob& j : jobs) {
      std::string listField = field(nameFields[j.mode]) + "[" + std::to_string(j.index) + "]";
      std::string folder = j.mode == 2 ? "MegaRamps/" : "Levels/";
      std::string levelFile = "resources/" + folder + j.name + ".json";
      if (!fs::is_regular_file(sky::Assets::Resolve(levelFile))) {
        Error(file, lmPath, listField, "level \"" + j.name + "\" has no file " + levelFile);
        continue;
      }
      std::string finishFile;
      if (j.mode < 2) {
        finishFile = "resources/Others/" + j.finishName + ".json";
        if (j.finishName.empty() || !fs::is_regular_file(sky::Assets::Resolve(finishFile))) {
          Error(file, lmPath, field("LevelFinishName") + "[" + std::to_string(j.index) + "]",
                "finish \"" + j.finishName + "\" has no file " + finishFile);
          // The level is still built and checked on its own. The empty name leads to a null finish
          // root, which keeps CheckLevel from reporting a missing finish volume on top of this.
          finishFile.clear();
        }
      }
      // Level and finish in one scratch scene, where the level manager puts them.
      std::vector<GameObject*> level = Build(levelFile);
      // Build has already reported why nothing came out.
      if (level.empty()) continue;
      // Must come before CheckLevel, which measures in world space against the spawn point and the
      // finish.
      level[0]->transform()->SetPositionAndRotation(j.level.position, j.level.rotation);
      std::vector<GameObject*> finish;
      if (!finishFile.empty()) {
        // Read and built by hand, because Build would open a new scene and destroy the level that
        // was just placed.
        nlohmann::json doc;
        std::string err;
        if (sky::ContentLoader::ReadFile(sky::Assets::Resolve(finishFile), doc, err) && doc.contains("object")) {
          std::vector<std::string> errors;
          finish = sky::ContentLoader::Build(nlohmann::json::array({doc["object"]}), finishFile,
                                             sky::SceneManager::GetActiveScene(), nullptr, errors);
          for (const auto& e : errors) Error(e);
          if (!finish.empty()) finish[0]->transform()->SetPositionAndRotation(j.finish.position, j.finish.rotation);
        } else if (!err.empty()) {
          Error(err);
        }
      }
      CheckLevel(j.mode, levelFile, level[0], finishFile, finish.empty() ? nullptr : finish[0], haveSpawn, spawn);
    }
    sky::Engine::Get().NewScene("ContentCheck");
  }

  void CheckVehicles(const std::string& file, const std::string& sp, const VehicleSpawner& spawner) {
    Note("vehicles: " + std::to_string(spawner.vehiclesRefrences.size()));
    if (spawner.vehiclesRefrences.empty()) Error(file, sp, "VehicleSpawner.vehiclesRefrences", "empty: no vehicle to drive");
    // Copied before the showroom is built, since that build replaces the scene the spawner lives
    // in; the spawner must not be touched after it.
    std::vector<std::string> paths;
    for (const auto& r : spawner.vehiclesRefrences) paths.push_back(r.path());
    // The showroom's list must be the same cars in the same order: the stored
    // vehicle index means one car in both.
    std::string showFile = std::string("scenes/") + kShowroomScene + ".json";
    std::vector<GameObject*> show = Build(showFile);
    CarSelectionScene* cars = nullptr;
    for (GameObject* r : show) Walk(r, [&](GameObject* o) { if (!cars) cars = o->GetComponent<CarSelectionScene>(); });
    if (!cars) {
      Error(showFile, "(scene)", "CarSelectionScene", "missing: the showroom has no vehicle list");
    } else {
      std::string cp = PathOf(cars->gameObject());
      // A difference in length is one error; the entries are then compared as far as both lists
      // reach.
      if (cars->carsAssets.size() != paths.size())
        Error(showFile, cp, "CarSelectionScene.carsAssets",
              "holds " + std::to_string(cars->carsAssets.size()) + " vehicles; the gameplay spawner holds " + std::to_string(paths.size()));
      // Below zero, so that a first vehicle with a price of 0 passes.
      int lastPrice = -1;
      for (size_t i = 0; i < cars->carsAssets.size(); ++i) {
        const CarRefrence& c = cars->carsAssets[i];
        std::string f = "CarSelectionScene.carsAssets[" + std::to_string(i) + "]";
        if (i < paths.size() && c.carRefrence.path() != paths[i])
          Error(showFile, cp, f + ".carRefrence", "\"" + c.carRefrence.path() + "\" where the spawner has \"" + paths[i] + "\"");
        if (c.carPrice < lastPrice)
          Error(showFile, cp, f + ".carPrice", std::to_string(c.carPrice) + " is below the previous vehicle's " + std::to_string(lastPrice));
        // Holds the highest price so far, not simply the last one: after 0, 500, 300, a price of
        // 400 is still compared with 500 and reported. Equal prices pass.
        lastPrice = std::max(lastPrice, c.carPrice);
      }
    }
    // Each vehicle file is a drivable car.
    for (size_t i = 0; i < paths.size(); ++i) {
      std::string f = "VehicleSpawner.vehiclesRefrences[" + std::to_string(i) + "]";
      if (!fs::is_regular_file(sky::Assets::Resolve(paths[i]))) {
        Error(file, sp, f, "vehicle \"" + paths[i] + "\" has no file");
        continue;
      }
      std::vector<GameObject*> v = Build(paths[i]);
      if (v.empty()) continue;
      // The first root is taken as the car; the tag and the controller must sit on it, while the
      // wheels may be on its children.
      GameObject* car = v[0];
      if (car->tag != "Player") Error(paths[i], car->name, "tag", "\"" + car->tag + "\": the player's vehicle root is tagged \"Player\"");
      if (!car->GetComponent<sky::VehicleController>()) Error(paths[i], car->name, "components", "no vehicle controller");
      if (car->GetComponentsInChildren<sky::WheelCollider>(true).size() < 4)
        Error(paths[i], car->name, "WheelCollider", "fewer than four wheels");
    }
  }

  // Expects the level and its finish to stand in world position already. A null finish root means
  // a mega ramp or a finish that could not be built.
  void CheckLevel(int mode, const std::string& file, GameObject* level, const std::string& finishFile, GameObject* finishRoot,
                  bool haveSpawn, Vec3 spawn) {
    struct Volume {
      GameObject* o;
      Box box;
      std::string file;
    };
    // Looking up a tag that no object has creates an empty list, so the tests below can use a tag
    // without asking first whether it exists.
    std::map<std::string, std::vector<Volume>> byTag;
    auto collect = [&](GameObject* root, const std::string& f) {
      Walk(root, [&](GameObject* o) {
        if (o->tag == "Untagged") return;
        // A tagged object starts as a box of no size at its own position. Without a box collider
        // it stays a point, and a fail volume like that catches nothing but a path point straight
        // above it.
        Volume v{o, {o->transform()->position(), o->transform()->position()}, f};
        if (auto* b = o->GetComponent<sky::BoxCollider>()) v.box = WorldBox(*b);
        byTag[o->tag].push_back(v);
      });
    };
    collect(level, file);
    if (finishRoot) collect(finishRoot, finishFile);
    std::string root = level->name;

    if (byTag[kStartTag].empty()) Error(file, root, "tag \"" + std::string(kStartTag) + "\"", "no start volume: the start of the level is never marked");
    // The start volume is the retry point until the first checkpoint, so a
    // short first level may do without one: said, not refused.
    if (byTag[kCheckpointTag].empty())
      Note(file + ": " + root + ": tag \"" + kCheckpointTag + "\": no checkpoint: a retry goes back to the start volume");
    // (A career or stunt level whose finish object is missing has been named already.)
    if (byTag[kFinishTag].empty() && (mode == 2 || finishRoot))
      Error(mode == 2 || !finishRoot ? file : finishFile, mode == 2 || !finishRoot ? root : finishRoot->name,
            "tag \"" + std::string(kFinishTag) + "\"",
            mode == 2 ? "no finish volume: a mega ramp carries its own finish" : "no finish volume in the level's finish object");
    if (byTag[kFailTag].empty()) Error(file, root, "tag \"" + std::string(kFailTag) + "\"", "no fail volume: a car that falls off falls for ever");
    // One stop volume anywhere in the level or its finish satisfies the pair; where it lies on the
    // track is not checked. The error names the first arming object.
    for (const auto& [arm, stop] : kStuntPairs)
      if (!byTag[arm].empty() && byTag[stop].empty())
        Error(file, PathOf(byTag[arm][0].o), "tag \"" + std::string(arm) + "\"",
              "armed with no \"" + std::string(stop) + "\" volume: the rotation never ends");

    // The driver's line.
    GameObject* path = nullptr;
    // Searched in the level alone, so a line laid in the finish object does not count.
    Walk(level, [&](GameObject* o) { if (!path && o->name == kPathName) path = o; });
    if (!path || path->children().empty()) {
      Error(file, root, kPathName, "missing or empty: the line to the finish is not laid");
      return;
    }
    // The order of the children is the order of driving, so reordering them in the content changes
    // the legs.
    std::vector<GameObject*> points;
    for (const auto& c : path->children()) points.push_back(c.get());
    // Without a spawn point the line starts at its own first point, which makes the first leg 0 m
    // long.
    Vec3 prev = haveSpawn ? spawn : points[0]->transform()->position();
    if (haveSpawn && glm::length(points[0]->transform()->position() - spawn) > kSpawnReachMetres)
      Error(file, PathOf(points[0]), "position", "the first path point is " + Fmt(glm::length(points[0]->transform()->position() - spawn)) +
                                                     " m from the spawn point (at most " + Fmt(kSpawnReachMetres) + ")");
    for (GameObject* p : points) {
      Vec3 at = p->transform()->position();
      float leg = glm::length(at - prev);
      if (leg > kMaxLegMetres)
        Error(file, PathOf(p), "position", "a leg of " + Fmt(leg) + " m from the point before (at most " + Fmt(kMaxLegMetres) + ")");
      prev = at;
      // Every point of the line lies over a fail volume: wherever the car
      // leaves the track, it falls into one.
      bool caught = false;
      // The point must lie within the box seen from above, with the top of the box strictly below
      // it: for a point at y = 5, a top at -20 catches and a top at 6 does not.
      for (const Volume& f : byTag[kFailTag])
        if (at.x >= f.box.lo.x && at.x <= f.box.hi.x && at.z >= f.box.lo.z && at.z <= f.box.hi.z && f.box.hi.y < at.y) caught = true;
      // Quiet when the level has no fail volume at all, which has been reported once above and
      // would otherwise repeat for each point.
      if (!byTag[kFailTag].empty() && !caught)
        Error(file, PathOf(p), "position", "no \"" + std::string(kFailTag) + "\" volume below this path point (y=" + Fmt(at.y) + ")");
    }
    // By now prev is the last path point. With several finish volumes the nearest one counts, and
    // a point inside one has distance 0.
    if (!byTag[kFinishTag].empty()) {
      float best = 1e30f;
      for (const Volume& f : byTag[kFinishTag]) best = std::min(best, f.box.DistanceTo(prev));
      // The finish volume is the line's last point: one more leg.
      if (best > kMaxLegMetres)
        Error(file, PathOf(points.back()), "position",
              "the last path point is " + Fmt(best) + " m from the finish volume (a leg of at most " + Fmt(kMaxLegMetres) +
                  "): the line does not lead to the finish");
    }
    // The checkpoints, the start and the fail volumes stay near the line: a
    // checkpoint off the line is never touched.
    for (const Volume& c : byTag[kCheckpointTag]) {
      float best = 1e30f;
      // Starts at the spawn point, so a checkpoint between the spawn and the first path point
      // counts as being on the line.
      Vec3 a = haveSpawn ? spawn : points[0]->transform()->position();
      for (GameObject* p : points) {
        Vec3 b = p->transform()->position();
        // Samples 33 spots on each leg instead of solving for the nearest one. On a leg of 250 m
        // they are about 7.8 m apart, so the nearest spot of the line is at most 3.9 m from a
        // sample, little beside the 60 m limit.
        for (int k = 0; k <= 32; ++k) best = std::min(best, c.box.DistanceTo(a + (b - a) * (k / 32.0f)));
        a = b;
      }
      if (best > kCheckpointReachMetres)
        Error(file, PathOf(c.o), "position", "checkpoint " + Fmt(best) + " m from the driver's line: it is never driven through");
    }
  }
};

}  // namespace

ContentCheckReport CheckContent(const ContentCheckRules& rules) {
  ContentCheckReport report;
  Checker c(rules, report);
  // Comes first, so that loader errors head the report; the later passes repeat them and Error
  // drops the copies.
  c.LoadEverything();
  c.CheckBuildList();
  c.CheckPlayScene();
  // CheckPlayScene can return early with the gameplay scene still built. This leaves an empty
  // scene active, and the scene that was active before the call is not restored.
  sky::Engine::Get().NewScene("ContentCheck");
  return report;
}
