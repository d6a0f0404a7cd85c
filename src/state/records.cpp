/*
 * Connects the level and vehicle records to the asset loader. During static initialization one
 * object registers a loader for each of the two asset types, and the names of the race types. A
 * loader reads a JSON file, fills a fresh record key by key and returns it, or returns null with
 * the error text set.
 */
#include "state/records.h"

#include "platform/core/codecs.h"
#include "platform/core/content_loader.h"
#include "track/traffic_light_system.h"

namespace {
// Level and vehicle records are small JSON assets: {"time": 90, "lives": 3}.
template <class T>
std::shared_ptr<sky::Asset> LoadRecord(const std::string& file, std::string& error,
                                       void (*fill)(const nlohmann::json&, T&, std::string&)) {
  nlohmann::json doc;
  if (!sky::ContentLoader::ReadFile(file, doc, error)) return nullptr;
  auto r = std::make_shared<T>();
  fill(doc, *r, error);
  // The error text doubles as the failure flag, so it must arrive empty: leftover text would
  // reject a good record.
  if (!error.empty()) {
    error = file + ": " + error;
    return nullptr;
  }
  return r;
}

// An absent key keeps the record's default: {"time": 90} leaves lives at 0. If several keys fail,
// the last one taken is reported.
template <class V>
void Take(const nlohmann::json& j, const char* key, V& out, std::string& error) {
  if (!j.contains(key)) return;
  try {
    // Text given for a number throws here, but a fraction read into an int is cut: 1.5 gives 1.
    out = j.at(key).get<V>();
  } catch (const std::exception&) {
    error = std::string(key) + ": wrong kind of value";
  }
}

struct RaceTypeNames {
  RaceTypeNames() {
    sky::Assets::RegisterLoader<Level>([](const std::string& f, std::string& e) {
      return LoadRecord<Level>(f, e, [](const nlohmann::json& j, Level& l, std::string& err) {
        Take(j, "time", l.time, err);
        Take(j, "lives", l.lives, err);
      });
    });
    sky::Assets::RegisterLoader<VehicleSelection_Vehicle>([](const std::string& f, std::string& e) {
      return LoadRecord<VehicleSelection_Vehicle>(
          f, e, [](const nlohmann::json& j, VehicleSelection_Vehicle& v, std::string& err) {
            Take(j, "name", v.name, err);
            Take(j, "cost", v.cost, err);
            Take(j, "speed", v.speed, err);
            Take(j, "accel", v.accel, err);
            Take(j, "brake", v.brake, err);
          });
    });
    // The numbers must stay equal to the values of the RaceType enum.
    sky::RegisterEnum<RaceType>({{"Circuit", 0}, {"LapKnockout", 1}, {"TimeTrial", 2}, {"SpeedTrap", 3},
                                 {"Checkpoints", 4}, {"Elimination", 5}, {"Drift", 6}, {"Stunt", 7}});
  }
} g_raceTypeNames;
}  // namespace

SKY_REGISTER(LevelInfo) {
  t.Field("Laps", &LevelInfo::Laps);
  t.Field("raceType", &LevelInfo::raceType);
  t.Field("levelReward", &LevelInfo::levelReward);
  t.Field("levelEstimateTime", &LevelInfo::levelEstimateTime);
  t.Field("perBoostReward", &LevelInfo::perBoostReward);
  t.Field("pathContiner", &LevelInfo::pathContiner);
  t.Field("spawnpointContiner", &LevelInfo::spawnpointContiner);
  t.Field("checkpointContainer", &LevelInfo::checkpointContainer);
  t.Field("trafficLight", &LevelInfo::trafficLight);
  t.Field("opponents", &LevelInfo::opponents);
}

SKY_REGISTER(SerializeClassesContainer) {}
