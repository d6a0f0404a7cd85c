// Turning a car or prop through its rigid body.
//
// A pose written over a dynamic body skips the contact solver: a car turned
// that way while touching a deck ends the step with a corner inside it, and
// the solver then pushes it the wrong way or lets it fall through. These turn
// the body with a spin the physics integrates, so contacts push back as they
// would on any other motion.
#pragma once

#include "platform/math/vec.h"

namespace sky {
class Rigidbody;
}

namespace track {

// World angular velocity (rad/s) that turns `from` into `to` in `seconds`,
// the short way round.
sky::Vec3 TurnVelocity(sky::Quat from, sky::Quat to, float seconds);

// Makes the body reach `target` by the end of a step of `seconds`: a dynamic
// body gets the spin that does it, a kinematic one travels there in the step.
void TurnToward(sky::Rigidbody& body, sky::Quat target, float seconds);

}  // namespace track
