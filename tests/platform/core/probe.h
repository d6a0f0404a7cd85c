// A component that writes down what happens to it, for the core tests.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/math/vec.h"

namespace sky::test {

std::vector<std::string>& Journal();

class Probe : public Component {
  SKY_COMPONENT(Probe, Component)
 public:
  std::string label = "p";
  float speed = 1;
  Color colour;
  Ref<Transform> other;
  Ref<GameObject> peer;
  Event onPing;
  int pings = 0;
  int lastArg = 0;
  int ticks = 0;
  int count = 0;
  float mass = 1;    // bounded in content: 0.001 to 1e7
  Vec3 offset{0.0f};  // bounded in content: within 1000 on every axis

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Ping(int v) {
    ++pings;
    lastArg = v;
    Note("Ping");
  }
  // Fires its own event: bound to itself in content, a loop.
  void Echo() {
    ++pings;
    onPing.Invoke();
  }
  void Tick() {
    ++ticks;
    Note("Tick");
  }
  void Note(const std::string& what) { Journal().push_back(label + "." + what); }
};

// Counts its updates; nothing else.
class Counter : public Component {
  SKY_COMPONENT(Counter, Component)
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

}  // namespace sky::test
