/*
 * Evaluates the gradient on every frame and passes the result to the swatch, then to the object's
 * materials if colouring is on. The public methods only set the two inputs, so their effect shows
 * at the next Update.
 */
#include "track/change_color.h"

#include "platform/core/codecs.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/image.h"

SKY_REGISTER(ChangeColor) {
  t.Field("color", &ChangeColor::color);
  t.Field("m_changeColor", &ChangeColor::m_changeColor);
  t.Field("m_obj", &ChangeColor::m_obj);
  t.Field("color_Value", &ChangeColor::color_Value);
  t.Field("isChangeColor", &ChangeColor::isChangeColor);
  t.Field("m_ColorHandler", &ChangeColor::m_ColorHandler);
  t.Method("ChangeEffectColor", &ChangeColor::ChangeEffectColor);
  t.Method("CheckIsColorChange", &ChangeColor::CheckIsColorChange);
  t.Method("CheckColorState", &ChangeColor::CheckColorState);
}

namespace {
constexpr float kGlow = 1.75f;
}

void ChangeColor::Update() {
  m_changeColor = color.Evaluate(color_Value);
  if (m_ColorHandler) m_ColorHandler->SetColor(m_changeColor);
  // The swatch above follows the gradient even while colouring is off. Switching it off leaves the
  // materials in their last colour.
  if (!isChangeColor || !m_obj) return;
  // Rebuilt on every frame, so renderers added under the object later are coloured too.
  m_rnds.clear();
  for (sky::MeshRenderer* r : m_obj->GetComponentsInChildren<sky::MeshRenderer>(true)) m_rnds.push_back(r);
  // Alpha is scaled as well, and a channel can pass 1: 0.8 becomes 1.4.
  sky::Color c(m_changeColor.r * kGlow, m_changeColor.g * kGlow, m_changeColor.b * kGlow, m_changeColor.a * kGlow);
  for (auto& r : m_rnds) {
    if (!r) continue;
    for (sky::Material* m : r->materials()) {
      if (!m) continue;
      m->SetColor("_TintColor", c);
      m->SetColor("_Color", c);
      m->SetColor("_RimColor", c);
    }
  }
}

void ChangeColor::ChangeEffectColor(float value) { color_Value = value; }
void ChangeColor::CheckIsColorChange(bool value) { isChangeColor = value; }
void ChangeColor::CheckColorState() { isChangeColor = !isChangeColor; }
