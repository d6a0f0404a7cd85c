#include "platform/render/night_only.h"

#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"

namespace sky {

SKY_REGISTER(NightOnly) {}

void NightOnly::Apply() {
  int night = RenderSettings::glow > 0 ? 1 : 0;
  if (night == shown_) return;
  shown_ = night;
  for (MeshRenderer* r : gameObject()->GetComponentsInChildren<MeshRenderer>(true)) r->SetEnabled(night == 1);
}

}  // namespace sky
