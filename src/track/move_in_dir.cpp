#include "track/move_in_dir.h"

#include "platform/core/codecs.h"
#include "platform/core/time.h"

SKY_REGISTER(MoveInDir) {
  sky::RegisterEnum<MoveInDir::State>(
      {{"pos_X", 0}, {"neg_X", 1}, {"pos_Y", 2}, {"neg_Y", 3}, {"pos_Z", 4}, {"neg_Z", 5}});
  t.Field("state", &MoveInDir::state);
  t.Field("speed", &MoveInDir::speed);
  t.Field("global", &MoveInDir::global);
}

// In the physics steps: what it moves (a fire ball) can end the run, so it is
// where it is at the same step at any frame rate.
void MoveInDir::FixedUpdate() {
  sky::Vec3 axis;
  switch (state) {
    case State::pos_X: case State::neg_X: axis = sky::math::Right(); break;
    case State::pos_Y: case State::neg_Y: axis = sky::math::Up(); break;
    case State::pos_Z: case State::neg_Z: axis = sky::math::Forward(); break;
    default: return;  // no such direction: no motion
  }
  if (state == State::neg_X || state == State::neg_Y || state == State::neg_Z) axis = -axis;
  if (!global) axis = transform()->rotation() * axis;
  transform()->SetPosition(transform()->position() + axis * sky::Time::deltaTime() * speed);
}
