/*
 * Turns an index into three flags of which exactly one is true, then switches each lamp by its own
 * flag; an unset lamp is skipped and the others still follow.
 */
#include "track/traffic_light_system.h"

#include "platform/core/codecs.h"

SKY_REGISTER(TrafficLightSystem) {
  t.Field("RedLight", &TrafficLightSystem::RedLight);
  t.Field("YelllowLight", &TrafficLightSystem::YelllowLight);
  t.Field("GreenLight", &TrafficLightSystem::GreenLight);
  t.Method("SetTrafficColor", &TrafficLightSystem::SetTrafficColor);
}

void TrafficLightSystem::SetTrafficColor(int index) {
  bool red = index >= 2, yellow = index == 1, green = index <= 0;
  if (RedLight) RedLight->SetActive(red);
  if (YelllowLight) YelllowLight->SetActive(yellow);
  if (GreenLight) GreenLight->SetActive(green);
}
