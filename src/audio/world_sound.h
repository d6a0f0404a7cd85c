// What every sound of the world (the car, the hazards) shares: the player's
// effect switch and volume, and the game's clock.
//
// World sounds follow the time scale: they are held while it is 0 (pause,
// the fail and win panels' freeze, focus loss, which all stop the game's
// clock) and play slower and lower with it in slow motion, so that what is
// heard keeps pace with what is seen (a car at 0.3× sounds like a car at
// 0.3×, not like a car at full speed over a slowed picture).
#pragma once

#include <memory>

namespace sky {
class AudioClip;
class AudioSource;
class GameObject;
}  // namespace sky

namespace world_sound {

// The effects volume a world sound plays at: `GameActionManager.SoundVolume`
// while the effects switch is on, 0 while it is off, 1 with no level (the
// showroom, tests of the components alone).
float EffectsVolume();

// A looping 3D voice on `owner` for `clip`, not yet playing.
sky::AudioSource* AddLoop(sky::GameObject* owner, std::shared_ptr<sky::AudioClip> clip, float minDistance);

// Sets a loop's volume and pitch for this frame: it plays while `gain` is
// audible and the game's clock runs, is held while the clock stands, and
// stops when `gain` is 0. `pitch` is multiplied by the time scale.
void Drive(sky::AudioSource* s, float gain, float pitch);

// One shot from `s` (a 3D source on the sounding object), unless the game's
// clock stands still.
void Shot(sky::AudioSource* s, const std::shared_ptr<sky::AudioClip>& clip, float gain);

// Loads "sounds/<name>" (a silent clip with an error line when it is missing).
std::shared_ptr<sky::AudioClip> Clip(const char* name);

}  // namespace world_sound
