/*
 * Works the offset out from the clock instead of summing steps, so it does not depend on the frame
 * rate. At scrollSpeed 2, 1.5 s gives -3.
 */
#include "track/change_material.h"

#include "platform/core/codecs.h"
#include "platform/core/time.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

SKY_REGISTER(changeMaterial) { t.Field("scrollSpeed", &changeMaterial::scrollSpeed); }

void changeMaterial::Awake() { rend = GetComponent<sky::MeshRenderer>(); }

void changeMaterial::Update() {
  if (!rend) return;
  if (sky::Material* m = rend->material())
    m->SetTextureOffset("_MainTex", {-(static_cast<float>(sky::Time::time()) * scrollSpeed), 0});
}
