#include "track/fire_ball_effect.h"

#include "platform/core/assets.h"
#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"

SKY_REGISTER(FireBallEffect) {
  t.Field("initPos", &FireBallEffect::initPos);
  t.Field("delayTime", &FireBallEffect::delayTime);
  t.Field("FireBallTemplate", &FireBallEffect::FireBallTemplate);
  t.Field("waitTime", &FireBallEffect::waitTime);
  t.Field("burnOutSeconds", &FireBallEffect::burnOutSeconds);
}

void FireBallEffect::Awake() {
  waitTime = 0;
  Launch();
}

// In the physics steps: a fire ball fails the run it touches, so its launch
// falls on the same step at any frame rate.
void FireBallEffect::FixedUpdate() {
  double now = sky::Time::fixedTime();
  while (!copies_.empty() && (!copies_.front().ball || (burnOutSeconds > 0 && now - copies_.front().launched >= burnOutSeconds))) {
    if (copies_.front().ball) sky::GameObject::Destroy(copies_.front().ball.get());
    copies_.erase(copies_.begin());
  }
  if (waitTime > delayTime) {
    Launch();
    waitTime = 0;
  }
  waitTime += sky::Time::deltaTime();
}

void FireBallEffect::Launch() {
  if (!FireBallTemplate || !initPos) return;
  sky::GameObject* copy = sky::Instantiate(FireBallTemplate.get(), initPos.get());
  // The template itself waits inactive in the level; its copies fly.
  if (!copy) return;
  copy->SetActive(true);
  copies_.push_back({copy, sky::Time::fixedTime()});
}

int FireBallEffect::liveCopies() const {
  int n = 0;
  for (const Copy& c : copies_)
    if (c.ball) ++n;
  return n;
}
