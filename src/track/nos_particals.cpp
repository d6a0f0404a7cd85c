#include "track/nos_particals.h"

#include "platform/core/codecs.h"
#include "platform/render/particle_system.h"

SKY_REGISTER(NosParticals) {
  t.Field("Nos1", &NosParticals::Nos1);
  t.Field("Nos2", &NosParticals::Nos2);
  t.Method("LoopingOnOF", &NosParticals::LoopingOnOF);
}

void NosParticals::Awake() {
  instance = this;
  Ps1 = Nos1.get();
  Ps2 = Nos2.get();
  if (Ps1) Ps1->Stop();
  if (Ps2) Ps2->Stop();
}

void NosParticals::LoopingOnOF() {
  // A start on a playing effect keeps it playing; a short, non-looping flame
  // started on every burning step stays lit about as long as the nitro burns.
  if (Ps1) Ps1->Play();
  if (Ps2) Ps2->Play();
}
