/*
 * Shows one shot at a time by switching objects on and off as scaled time passes. Play, Stop and
 * Update all go through Show, which records the shot in current_ so that Update touches the
 * objects only when the shot changes.
 */
#include "platform/tween/playable_director.h"

#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace sky {

SKY_REGISTER(PlayableDirector) {
  t.Field("playOnAwake", &PlayableDirector::playOnAwake);
  t.Field("duration", &PlayableDirector::duration);
  t.Field("shots", &PlayableDirector::shots);
  t.Field("shotTimes", &PlayableDirector::shotTimes);
  t.Method("Play", &PlayableDirector::Play);
  t.Method("Stop", &PlayableDirector::Stop);
}

void PlayableDirector::Awake() {
  if (shotTimes.size() != shots.size())
    log::Warn(gameObject()->name, ": PlayableDirector has ", shots.size(), " shots and ", shotTimes.size(),
              " shot times; shots without a time never show");
  if (playOnAwake) Play();
}

// The last start time reached wins, so times must rise: with [0, 2], 1.9 gives shot 0 and 2 gives
// shot 1.
int PlayableDirector::ShotAt(float t) const {
  int found = -1;
  size_t n = std::min(shots.size(), shotTimes.size());
  for (size_t i = 0; i < n; ++i)
    if (t >= shotTimes[i]) found = static_cast<int>(i);
  return found;
}

void PlayableDirector::Play() {
  playing_ = true;
  time_ = 0;
  current_ = -2;
  Show(ShotAt(0));
}

void PlayableDirector::Stop() {
  playing_ = false;
  Show(-1);
}

void PlayableDirector::Update() {
  if (!playing_) return;
  time_ += Time::deltaTime();
  // Tested before a shot is chosen, so a duration of 0 ends on the first Update.
  if (time_ >= duration) {
    Stop();
    return;
  }
  int shot = ShotAt(time_);
  if (shot != current_) Show(shot);
}

// -1 matches no index and so switches all the shots off.
void PlayableDirector::Show(int shot) {
  current_ = shot;
  for (size_t i = 0; i < shots.size(); ++i)
    if (shots[i]) shots[i]->SetActive(static_cast<int>(i) == shot);
}

}  // namespace sky
