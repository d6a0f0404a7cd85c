/*
 * Polls once a frame with a 1 m ray until it meets a collider, then spawns the copy and
 * deactivates the object, which also ends the polling.
 */
#include "track/gereate_ground_partical.h"

#include "platform/core/assets.h"
#include "platform/core/codecs.h"
#include "platform/physics/physics.h"
#include "platform/render/particle_system.h"

SKY_REGISTER(GereateGroundPartical) { t.Field("Particals", &GereateGroundPartical::Particals); }

void GereateGroundPartical::Update() {
  sky::RaycastHit hit;
  // The object's own down, not the world's: a tilted object looks along its tilt.
  sky::Vec3 down = transform()->rotation() * -sky::math::Up();
  // Triggers are ignored, so a pickup or fail volume in between does not count as ground.
  if (!sky::Physics::Raycast(transform()->position(), down, hit, 1.0f, sky::Physics::kDefaultRaycastLayers,
                             sky::QueryTriggerInteraction::Ignore))
    return;
  if (Particals) {
    sky::Vec3 offset(0.0f);
    if (auto* ps = Particals->GetComponent<sky::ParticleSystem>()) offset = ps->positionOffset;
    if (sky::GameObject* copy = sky::Instantiate(Particals.get(), hit.point + offset, sky::math::Identity()))
      copy->SetActive(true);
  }
  // Reached on any hit, even with no effect set, so the ray is not cast again.
  gameObject()->SetActive(false);
}
