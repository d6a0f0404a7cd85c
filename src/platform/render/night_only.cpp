/*
 * Gathers the renderers once in Awake, so later additions are not governed; each Apply then
 * compares the glow with the remembered state.
 */
#include "platform/render/night_only.h"

#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"

namespace sky {

SKY_REGISTER(NightOnly) {}

void NightOnly::Awake() {
  for (MeshRenderer* r : gameObject()->GetComponentsInChildren<MeshRenderer>(true)) renderers_.push_back(Ref<MeshRenderer>(r));
  Apply();
}

void NightOnly::Apply() {
  int night = RenderSettings::glow > 0 ? 1 : 0;
  // Needs the old shown_, so it comes before the overwrite; the initial -1 makes a first look at
  // night count as nightfall.
  bool nightfall = night == 1 && shown_ != 1;
  shown_ = night;
  for (Ref<MeshRenderer>& ref : renderers_)
    if (MeshRenderer* r = ref.get()) {
      if (!night && r->enabled()) r->SetEnabled(false);
      else if (nightfall) r->SetEnabled(true);
    }
}

}  // namespace sky
