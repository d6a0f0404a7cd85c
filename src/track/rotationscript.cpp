/*
 * Chooses an object's spin by its name: each frame the name is searched for every table entry, and
 * each entry found applies its own turn. A name with no match stays still.
 */
#include "track/rotationscript.h"

#include "platform/core/codecs.h"
#include "platform/core/time.h"

SKY_REGISTER(rotationscript) {}

namespace {
struct Row {
  const char* part;  // case-sensitive substring of the object's name
  float rate;        // degrees per second, or per frame when !timed
  sky::Vec3 axis;    // local
  bool timed;
};
const sky::Vec3 kUp{0, 1, 0}, kDown{0, -1, 0}, kForward{0, 0, 1}, kLeft{-1, 0, 0}, kX{1, 0, 0};
// Timed rows scale with the frame: "fan" turns 0.6 degrees in a 0.02 s frame, while "stunt" turns
// 2 degrees in any frame.
const Row kRows[] = {
    {"Blade", 20, kUp, true},         {"fan", 30, kForward, true},
    {"Lamba", 50, kForward, true},    {"cross", 50, kUp, true},
    {"Main_Rotor", 500, kUp, true},   {"Save Point 1", 50, kDown, true},
    {"Save Poin2", 20, kUp, true},    {"Main_Roto1", 500, kForward, true},
    {"tyre", 10000, kLeft, true},     {"stunt", 2, kUp, false},
    {"Gola", 30, kForward, true},     {"Iron_gate", 1, kX, false},
    {"Iron", 1, kX, false},
};
}  // namespace

void rotationscript::Update() {
  const std::string& n = gameObject()->name;
  float dt = sky::Time::deltaTime();
  // The loop does not stop at a match, so turns add up: "Iron_gate" also contains "Iron" and turns
  // 2 degrees a frame, not 1.
  for (const Row& r : kRows)
    if (n.find(r.part) != std::string::npos) transform()->Rotate(r.axis, r.timed ? r.rate * dt : r.rate);
}
