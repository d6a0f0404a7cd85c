#include "track/arrow_movement.h"

#include "platform/core/codecs.h"
#include "platform/core/time.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

SKY_REGISTER(ArrowMovement) {
  t.Field("speed", &ArrowMovement::speed);
  t.Field("interval", &ArrowMovement::interval);
  t.Field("waitTime", &ArrowMovement::waitTime);
  t.Field("offset", &ArrowMovement::offset);
}

void ArrowMovement::Awake() {
  auto* r = GetComponent<sky::MeshRenderer>();
  if (!r || !r->sharedMaterial()) return;
  // An own copy, so that arrows sharing a material do not all move at once.
  material = r->sharedMaterial()->Clone();
  r->SetMaterial(material);
  offset = material->mainTextureOffset();
}

void ArrowMovement::Update() {
  if (waitTime > interval) {
    offset.x += speed;
    if (offset.x >= 1) offset.x = 0;  // back to the start, not the remainder
    if (material) material->SetMainTextureOffset(offset);
    waitTime = 0;
  }
  waitTime += sky::Time::deltaTime();
}
