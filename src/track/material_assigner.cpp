/*
 * The level is read once, in Awake: below the top level the image keeps its material, and a later
 * quality change has no effect here.
 */
#include "track/material_assigner.h"

#include "platform/core/codecs.h"
#include "platform/render/material.h"
#include "platform/ui/image.h"
#include "track/graphics_level.h"

SKY_REGISTER(MaterialAssigner) { t.Field("matrial", &MaterialAssigner::matrial); }

void MaterialAssigner::Awake() {
  if (!track::TopGraphicsLevel()) return;
  if (auto* img = GetComponent<sky::Image>()) img->SetMaterial(matrial);
}
