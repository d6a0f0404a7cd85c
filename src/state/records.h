// Data shapes that level and vehicle content carries. Only the vehicle
// figures (CarSpeccificationValues) are read by game logic (the showroom).
#pragma once

#include <string>

#include "platform/core/assets.h"
#include "platform/core/component.h"

// A level's time and lives, as its own asset.
class Level : public sky::Asset {
 public:
  int time = 0;
  int lives = 0;
};

enum class RaceType { Circuit = 0, LapKnockout = 1, TimeTrial = 2, SpeedTrap = 3, Checkpoints = 4, Elimination = 5, Drift = 6, Stunt = 7 };

class TrafficLight;

class TrafficLightSystem;

class LevelInfo : public sky::Component {
  SKY_COMPONENT(LevelInfo, sky::Component)
 public:
  int Laps = 1;
  RaceType raceType = RaceType::Circuit;
  int levelReward = 1500;        // coins
  float levelEstimateTime = 50;  // seconds
  int perBoostReward = 100;      // coins
  sky::Ref<sky::GameObject> pathContiner;
  sky::Ref<sky::GameObject> spawnpointContiner;
  sky::Ref<sky::GameObject> checkpointContainer;
  sky::Ref<TrafficLightSystem> trafficLight;
  int opponents = 3;
};

// Shown in the showroom as bars: each 0..1.
struct CarSpeccificationValues {
  float speed = 0;
  float handling = 0;
  float brake = 0;
  float grip = 0;
};

class VehicleSelection_Vehicle : public sky::Asset {
 public:
  std::string name;
  int cost = 100;
  float speed = 1;
  float accel = 1;
  float brake = 1;
};

class SerializeClassesContainer : public sky::Component {
  SKY_COMPONENT(SerializeClassesContainer, sky::Component)
};
