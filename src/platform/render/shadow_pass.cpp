#include "platform/render/shadow_pass.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_cache.h"
#include "platform/render/render_service.h"
#include "platform/render/shaders_builtin.h"

namespace sky {

void MakeDepthTexture(GLuint& t, int size) {
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
}

void ShadowPass::Init() {
  program_ = BuildProgram(log_, shaders::kShadowVertex, shaders::kShadowFragment, "ShadowCaster");
  mvp_ = program_ ? glGetUniformLocation(program_, "uMVP") : -1;
  MakeDepthTexture(dummy_, 1);
}

void ShadowPass::Destroy() {
  if (program_) glDeleteProgram(program_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (texture_) glDeleteTextures(1, &texture_);
  if (dummy_) glDeleteTextures(1, &dummy_);
  program_ = fbo_ = texture_ = dummy_ = 0;
}

void ShadowPass::EnsureMap() {
  if (fbo_) return;
  MakeDepthTexture(texture_, kSize);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) log_.Report("renderer: shadow map incomplete");
}

void ShadowPass::Render(Camera* cam, Light* sun, MeshCache& meshes, RenderStats& stats) {
  EnsureMap();
  Vec3 dir = sun->direction();
  Vec3 camPos = cam->transform()->position();
  Vec3 fwd = cam->transform()->forward();
  Vec3 centre = camPos + fwd * (kRange * 0.6f);
  Vec3 up = std::abs(dir.y) > 0.95f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  Mat4 view = glm::lookAtLH(Vec3(0), dir, up);
  // Snap the box to whole shadow texels so edges do not crawl as the camera moves.
  Vec3 lc = Vec3(view * Vec4(centre, 1));
  float texelSize = 2 * kRange / kSize;
  lc.x = std::floor(lc.x / texelSize) * texelSize;
  lc.y = std::floor(lc.y / texelSize) * texelSize;
  Mat4 proj = glm::orthoLH_NO(lc.x - kRange, lc.x + kRange, lc.y - kRange, lc.y + kRange, lc.z - 250.0f, lc.z + 250.0f);
  lightViewProj_ = proj * view;

  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, kSize, kSize);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(program_);
  casters_.clear();
  unused_.clear();
  Frustum lightFrustum(lightViewProj_);
  meshes.Collect(&lightFrustum, camPos, 0.0f, true, casters_, unused_, stats);
  for (auto& it : casters_) {
    Mat4 mvp = lightViewProj_ * it.model;
    glUniformMatrix4fv(mvp_, 1, GL_FALSE, &mvp[0][0]);
    glBindVertexArray(it.mesh->vao);
    glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
  }
  glBindVertexArray(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  stats.shadowsDrawn = true;
}

}  // namespace sky
