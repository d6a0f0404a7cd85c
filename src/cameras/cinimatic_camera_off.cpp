/*
 * Recognises the player's car by the tag on the object two levels above the collider's, then
 * destroys parentSceneObject after a delay.
 */
#include "cameras/cinimatic_camera_off.h"

#include "platform/core/codecs.h"
#include "platform/physics/collider.h"

SKY_REGISTER(CinimaticCameraOff) { t.Field("parentSceneObject", &CinimaticCameraOff::parentSceneObject); }

void CinimaticCameraOff::OnTriggerEnter(sky::Collider* other) {
  if (!other || !other->gameObject()) return;
  sky::GameObject* p = other->gameObject()->parent();
  // A collider with no grandparent gives null here and is ignored.
  sky::GameObject* gp = p ? p->parent() : nullptr;
  if (!gp || !gp->CompareTag("Player")) return;
  if (parentSceneObject) sky::GameObject::Destroy(parentSceneObject.get(), 1.0f);
}
