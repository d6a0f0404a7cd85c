/*
 * Adds the speeds to a running offset in each physics step and hands the sum to the chosen
 * material, which is looked up again every time.
 */
#include "track/animate_material.h"

#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

SKY_REGISTER(AnimateMaterial) {
  t.Field("materialIndex", &AnimateMaterial::materialIndex);
  t.Field("xSpeed", &AnimateMaterial::xSpeed);
  t.Field("ySpeed", &AnimateMaterial::ySpeed);
  t.Field("xOffset", &AnimateMaterial::xOffset);
  t.Field("yOffset", &AnimateMaterial::yOffset);
}

void AnimateMaterial::Awake() {
  renderer_ = GetComponent<sky::MeshRenderer>();
  if (renderer_ && !mat())
    sky::log::Warn(gameObject()->name, ": AnimateMaterial.materialIndex ", materialIndex,
                   " is not one of the renderer's materials; nothing scrolls");
}

sky::Material* AnimateMaterial::mat() const {
  // A renderer that is gone or an index out of range gives null, and the step then leaves the
  // materials alone.
  if (!renderer_ || materialIndex < 0) return nullptr;
  std::vector<sky::Material*> mats = renderer_->materials();
  size_t i = static_cast<size_t>(materialIndex);
  return i < mats.size() ? mats[i] : nullptr;
}

void AnimateMaterial::FixedUpdate() {
  // At the default 0.2, five steps shift the texture by one full width.
  xOffset += xSpeed;
  yOffset += ySpeed;
  if (sky::Material* m = mat()) m->SetTextureOffset("_MainTex", {xOffset, yOffset});
}
