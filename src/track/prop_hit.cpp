/*
 * Collisions and trigger entries both lead through Touch to PropHitFunction, which reacts only to
 * the player's car and then, if asked, schedules the hiding. Trigger entries are first reduced to
 * one per pass by the part counter; collisions are not counted. Touching a "LevelFail" object
 * destroys the prop instead, by either route.
 */
#include "track/prop_hit.h"

#include "audio/my_sounds_manager.h"
#include "platform/core/codecs.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "play/game_action_manager.h"
#include "play/hud_listner_controller.h"

SKY_REGISTER(PropHit) {
  sky::RegisterEnum<PropType>({{"Box", 0}, {"Ball", 1}, {"BowlingPin", 2}, {"Coin", 3}});
  t.Field("propType", &PropHit::propType);
  t.Field("mainObject", &PropHit::mainObject);
  t.Field("afterHitObject", &PropHit::afterHitObject);
  t.Field("hideAfterHit", &PropHit::hideAfterHit);
  t.Field("hideAfterHitWait", &PropHit::hideAfterHitWait);
  t.Field("playOneShot", &PropHit::playOneShot);
  t.Method("HideAfterHit", &PropHit::HideAfterHit);
}

void PropHit::OnCollisionEnter(const sky::Collision& c) {
  if (c.gameObject) Touch(c.gameObject, c.transform);
}

void PropHit::OnTriggerEnter(sky::Collider* other) {
  if (!other || !other->gameObject()) return;
  // A car is several colliders: a coin is picked up once per pass, not once
  // per part of the car that reaches into it.
  bool first = parts_.Enter(other);
  // Tested whether or not this part is the first, so a fail volume is noticed even when another
  // collider under the same root is already inside.
  if (other->gameObject()->CompareTag("LevelFail")) {
    sky::GameObject::Destroy(gameObject());
    return;
  }
  if (first) Touch(other->gameObject(), other->transform());
}

void PropHit::OnTriggerExit(sky::Collider* other) { parts_.Exit(other); }
// Clears the counts so that a prop switched on again treats the next part in as a first one.
void PropHit::OnDisable() { parts_.Clear(); }

void PropHit::Touch(sky::GameObject* other, sky::Transform* t) {
  // Needed for the collision route, which arrives here without the tag test made in
  // OnTriggerEnter.
  if (other->CompareTag("LevelFail")) {
    sky::GameObject::Destroy(gameObject());
    return;
  }
  PropHitFunction(t);
}

void PropHit::PropHitFunction(sky::Transform* collideTransform) {
  if (playOneShot || !collideTransform) return;
  sky::Transform* root = collideTransform->root();
  // The tag is read from the root, so a hit by any child part of the player's car counts.
  if (!root || !root->gameObject()->CompareTag("Player")) return;
  MySoundsManager* sounds = MySoundsManager::instance.get();
  switch (propType) {
    case PropType::Box:
      if (mainObject) mainObject->SetActive(false);
      if (afterHitObject) afterHitObject->SetActive(true);
      if (sounds) sounds->PropHitSoundPlay(0);
      // Set for the crate only: the other kinds respond again to later hits for as long as they
      // are active.
      playOneShot = true;
      break;
    case PropType::Ball:
      if (sounds) sounds->PropHitSoundPlay(1);
      break;
    case PropType::BowlingPin:
      if (sounds) sounds->PropHitSoundPlay(2);
      break;
    case PropType::Coin:
      if (GameActionManager* gam = GameActionManager::instance.get()) gam->gameCoins += 1;
      if (sounds) sounds->PropHitSoundPlay(3);
      if (HUDListnerController* hud = HUDListnerController::instance.get()) hud->CoinsEffect();
      break;
  }
  // The delay leaves the broken crate or the effect on show before the object goes.
  if (hideAfterHit) Invoke(&PropHit::HideAfterHit, hideAfterHitWait);
}

void PropHit::HideAfterHit() { gameObject()->SetActive(false); }
