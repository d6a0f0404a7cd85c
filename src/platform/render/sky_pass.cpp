/*
 * Draws the skybox material as one triangle that has no vertex data behind it. Init needs a
 * current GL context and must run before Draw, which calls EnsureProgram itself once a skybox is
 * set. Each Draw reads the material, the fog settings and the sun again and sends them as
 * uniforms, so a change shows at the next call. After Destroy, Init must run again before more
 * drawing.
 */
#include "platform/render/sky_pass.h"

#include <algorithm>

#include "platform/math/primitives.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/render_service.h"
#include "platform/render/render_settings.h"
#include "platform/render/shaders_builtin.h"

namespace sky {

void SkyPass::Init() { glGenVertexArrays(1, &vao_); }

// tried_ is set before the build, so a shader that fails is not compiled again every frame;
// Destroy clears it to allow another attempt.
bool SkyPass::EnsureProgram() {
  if (tried_) return program_ != 0;
  tried_ = true;
  program_ = BuildProgram(log_, shaders::kSkyVertex, shaders::kSkyFragment, "Skybox/Gradient");
  auto S = [&](const char* n) { return glGetUniformLocation(program_, n); };
  // Filled by position, so this order must match the fields of u_ in the header. All are GLint: a
  // swap would still compile and send values to the wrong uniforms.
  u_ = {S("uInvViewProj"), S("uCamPos"), S("uTop"), S("uHorizon"), S("uGround"), S("uSunColor"), S("uSunDir"),
        S("uSunCos"), S("uSharpness"), S("uExposure"), S("uFogColor"), S("uFogOn"), S("uDomeTex"), S("uDomeOn")};
  return program_ != 0;
}

void SkyPass::Destroy() {
  if (program_) glDeleteProgram(program_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  program_ = vao_ = 0;
  tried_ = false;
}

void SkyPass::Draw(const Mat4& viewProj, Vec3 camPos, Light* sun, RenderStats& stats) {
  Material* sky = RenderSettings::skybox.get();
  if (!sky || !EnsureProgram()) return;
  glUseProgram(program_);
  Mat4 inv = glm::inverse(viewProj);
  glUniformMatrix4fv(u_.invViewProj, 1, GL_FALSE, &inv[0][0]);
  glUniform3fv(u_.camPos, 1, &camPos.x);
  static const int top = Shader::PropertyToID("_SkyTopColor"), horizon = Shader::PropertyToID("_SkyHorizonColor"),
                   ground = Shader::PropertyToID("_GroundColor"), sunColor = Shader::PropertyToID("_SunColor"),
                   sunSize = Shader::PropertyToID("_SunSize"), sharp = Shader::PropertyToID("_HorizonSharpness"),
                   exposure = Shader::PropertyToID("_Exposure"), sunDirId = Shader::PropertyToID("_SunDirection");
  auto col = [&](int id, Color fallback) { return V3(sky->HasColor(id) ? sky->GetColor(id) : fallback); };
  Vec3 t = col(top, Color(0.22f, 0.45f, 0.85f)), h = col(horizon, Color(0.75f, 0.85f, 0.95f)),
       g = col(ground, Color(0.35f, 0.33f, 0.3f)), s = col(sunColor, Color(1, 0.95f, 0.8f));
  glUniform3fv(u_.top, 1, &t.x);
  glUniform3fv(u_.horizon, 1, &h.x);
  glUniform3fv(u_.ground, 1, &g.x);
  glUniform3fv(u_.sunColor, 1, &s.x);
  // A light wins over the material's own direction. It is negated because direction() points the
  // way the light travels.
  Vec3 toSun = sun ? -sun->direction() : Vec3(sky->GetVector("_SunDirection"));
  if (!sun && !sky->vectors().count(sunDirId)) toSun = Vec3(0, -1, 0);  // no sun: below the horizon
  toSun = math::Normalize(toSun);
  glUniform3fv(u_.sunDir, 1, &toSun.x);
  // The disc's edge runs from 85% of its angular radius to all of it; the
  // shader compares cosines, so the outer one must stay strictly below.
  float size = std::clamp(sky->GetFloat(sunSize, 0.035f), 0.0f, 3.1f);
  // Cosine falls as the angle grows up to pi, hence the clamp at 3.1. The default 0.035 gives
  // outer 0.99939 and inner 0.99956; at size 0 both are 1 and the added 1e-6 keeps them apart.
  float outer = std::cos(size), inner = std::cos(size * 0.85f);
  glUniform2f(u_.sunCos, outer, std::max(inner, outer + 1e-6f));
  glUniform1f(u_.sharpness, sky->GetFloat(sharp, 0.5f));
  glUniform1f(u_.exposure, sky->GetFloat(exposure, 1.0f));
  Vec4 fc = V4(RenderSettings::fogColor);
  glUniform4fv(u_.fogColor, 1, &fc.x);
  glUniform1f(u_.fogOn, RenderSettings::fog ? 1.0f : 0.0f);
  const Material::TextureSlot* dome = sky->FindTexture(Material::kMainTex);
  Texture* domeTex = dome ? dome->get() : nullptr;
  glUniform1f(u_.domeOn, domeTex ? 1.0f : 0.0f);
  if (domeTex) {
    glUniform1i(u_.domeTex, 0);
    BindTexture(0, domeTex);
    glBindSampler(0, 0);  // the texture's own filtering, not a lit pass's
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  // glClear obeys the depth mask, so leaving it off would keep the next depth clear from doing
  // anything.
  glDepthMask(GL_TRUE);
  ++stats.drawCalls;
}

}  // namespace sky
