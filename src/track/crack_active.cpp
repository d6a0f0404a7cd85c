/*
 * Shows the crack when a "Hammer" collider enters and books the delayed call that hides it.
 */
#include "track/crack_active.h"

#include "platform/core/codecs.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite_renderer.h"

SKY_REGISTER(CrackActive) {
  t.Field("Crack", &CrackActive::Crack);
  t.Method("CrackOff", &CrackActive::CrackOff);
}

void CrackActive::OnTriggerEnter(sky::Collider* other) {
  if (!other || !other->gameObject() || !other->gameObject()->CompareTag("Hammer")) return;
  if (Crack) Crack->SetEnabled(true);
  Invoke(&CrackActive::CrackOff, 2.0f);
}

void CrackActive::CrackOff() {
  // Tested again, since the sprite may be gone by then.
  if (Crack) Crack->SetEnabled(false);
}
