/*
 * Writes a debug line for each collision that begins with an object tagged "player".
 */
#include "track/collision.h"

#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"

SKY_REGISTER(collision) {}

void collision::OnCollisionEnter(const sky::Collision& c) {
  if (!c.gameObject || !c.gameObject->CompareTag("player")) return;
  // With no contact points, the origin is logged instead.
  sky::Vec3 p = c.contacts.empty() ? sky::Vec3(0.0f) : c.contacts.front().point;
  sky::log::Debug("Gorilla hit ", c.gameObject->name, " at ", p.x, ", ", p.y, ", ", p.z);
}
