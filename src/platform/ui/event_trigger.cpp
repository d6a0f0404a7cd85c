/*
 * Publishes the three pointer events under the names by which content binds them.
 */
#include "platform/ui/event_trigger.h"

#include "platform/core/codecs.h"

namespace sky {

SKY_REGISTER(EventTrigger) {
  t.Field("pointerDown", &EventTrigger::pointerDown);
  t.Field("pointerUp", &EventTrigger::pointerUp);
  t.Field("pointerClick", &EventTrigger::pointerClick);
}

}  // namespace sky
