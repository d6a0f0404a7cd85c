#include "platform/render/shadow_pass.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstring>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_cache.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_service.h"
#include "platform/render/shaders_builtin.h"

namespace sky {

void MakeDepthTexture(GLuint& t, int size) {
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // 16 bits: a step of 8 mm over the box's 500 m of depth, far finer than the
  // lit shader's bias; half the memory and the writes of a 24-bit map.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
}

void ShadowPass::Init() { MakeDepthTexture(dummy_, 1); }

bool ShadowPass::EnsureProgram() {
  if (tried_) return program_ != 0;
  tried_ = true;
  program_ = BuildProgram(log_, shaders::kShadowVertex, shaders::kShadowFragment, "ShadowCaster");
  mvp_ = program_ ? glGetUniformLocation(program_, "uMVP") : -1;
  return program_ != 0;
}

void ShadowPass::Destroy() {
  if (program_) glDeleteProgram(program_);
  for (Map* m : {&still_, &moving_}) {
    if (m->fbo) glDeleteFramebuffers(1, &m->fbo);
    if (m->texture) glDeleteTextures(1, &m->texture);
    *m = Map{};
  }
  if (dummy_) glDeleteTextures(1, &dummy_);
  program_ = dummy_ = 0;
  tried_ = false;
  stillValid_ = false;
}

void ShadowPass::EnsureMap(Map& m) {
  if (m.fbo) return;
  MakeDepthTexture(m.texture, kSize);
  glGenFramebuffers(1, &m.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.texture, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) log_.Report("renderer: shadow map incomplete");
}

void ShadowPass::Draw(const std::vector<DrawItem>& items, RenderStats& stats) {
  for (auto& it : items) {
    Mat4 mvp = lightViewProj_ * it.model;
    glUniformMatrix4fv(mvp_, 1, GL_FALSE, &mvp[0][0]);
    glBindVertexArray(it.mesh->vao);
    glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
  }
  glBindVertexArray(0);
}

namespace {
uint64_t KeyOf(const MeshRenderer* r) {
  return r->id().Packed();
}
uint64_t Mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  return x ^ (x >> 33);
}
}  // namespace

void ShadowPass::Render(Camera* cam, Light* sun, MeshCache& meshes, RenderStats& stats) {
  EnsureMap(still_);
  EnsureMap(moving_);
  Vec3 dir = sun->direction();
  Vec3 camPos = cam->transform()->position();
  Vec3 fwd = cam->transform()->forward();
  Vec3 centre = camPos + fwd * (kRange * 0.6f);
  Vec3 up = std::abs(dir.y) > 0.95f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  Mat4 view = glm::lookAtLH(Vec3(0), dir, up);
  // The box moves in whole steps of whole texels: edges do not crawl as the
  // camera moves, and the still casters' image lasts until the next step.
  Vec3 lc = Vec3(view * Vec4(centre, 1));
  float step = 2 * kRange / kSize * kBoxStep;
  lc = glm::floor(lc / step) * step;
  Mat4 proj = glm::orthoLH_NO(lc.x - kRange, lc.x + kRange, lc.y - kRange, lc.y + kRange, lc.z - 250.0f, lc.z + 250.0f);
  lightViewProj_ = proj * view;

  casters_.clear();
  unused_.clear();
  Frustum lightFrustum(lightViewProj_);
  meshes.Collect(&lightFrustum, camPos, 0.0f, true, casters_, unused_, stats);

  // Still or moving; the still set's signature says when its image is stale.
  still_items_.clear();
  moving_items_.clear();
  uint64_t signature = 0;
  Vec2 lo(1e9f), hi(-1e9f);
  for (const DrawItem& it : casters_) {
    uint64_t key = KeyOf(it.renderer);
    // A caster new to the box is taken for still: scenery the box has moved
    // onto. If it moves, the next frame says so.
    auto [s, fresh] = seen_.try_emplace(
        key, Seen{it.model, it.mesh, it.mesh->revision, it.mesh->count, frame_ - kSettleFrames, frame_});
    Seen& seen = s->second;
    if (!fresh && (seen.mesh != it.mesh || seen.revision != it.mesh->revision || seen.count != it.mesh->count ||
                   std::memcmp(&seen.model, &it.model, sizeof(Mat4)) != 0)) {
      seen.model = it.model;
      seen.mesh = it.mesh;
      seen.revision = it.mesh->revision;
      seen.count = it.mesh->count;
      seen.changed = frame_;
    }
    seen.lastSeen = frame_;
    if (frame_ - seen.changed < static_cast<uint64_t>(kSettleFrames)) {
      moving_items_.push_back(it);
      // Its footprint in the map: the bounding sphere, seen from the sun.
      Vec4 c = lightViewProj_ * it.model * Vec4(it.mesh->centre, 1);
      float scale = std::max({glm::length(Vec3(it.model[0])), glm::length(Vec3(it.model[1])), glm::length(Vec3(it.model[2]))});
      float r = glm::length(it.mesh->halfExtent) * scale / (2 * kRange);
      Vec2 uv = Vec2(c) / c.w * 0.5f + 0.5f;
      lo = glm::min(lo, uv - r);
      hi = glm::max(hi, uv + r);
    } else {
      still_items_.push_back(it);
      signature += Mix(key ^ Mix(reinterpret_cast<uintptr_t>(it.mesh) + it.mesh->revision));
    }
  }
  // Forget casters long gone (destroyed, or out of the box for a while).
  if (frame_ % 256 == 0)
    for (auto it = seen_.begin(); it != seen_.end();)
      it = frame_ - it->second.lastSeen > 256 ? seen_.erase(it) : std::next(it);

  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(program_);
  glViewport(0, 0, kSize, kSize);

  if (!stillValid_ || signature != stillSignature_ || lightViewProj_ != stillMatrix_) {
    glBindFramebuffer(GL_FRAMEBUFFER, still_.fbo);
    glClear(GL_DEPTH_BUFFER_BIT);
    Draw(still_items_, stats);
    stillValid_ = true;
    stillSignature_ = signature;
    stillMatrix_ = lightViewProj_;
    stats.stillShadowsDrawn = true;
  }

  // The moving casters, inside their rectangle; the shader reads this image
  // only for points inside it, and its filtered taps reach under two texels
  // further: three more are cleared.
  if (moving_items_.empty()) {
    movingRect_ = Vec4(1, 1, 0, 0);
  } else {
    lo = glm::clamp(lo, Vec2(0), Vec2(1));
    hi = glm::clamp(hi, Vec2(0), Vec2(1));
    movingRect_ = Vec4(lo, hi);
    float pad = 3.0f / kSize;
    lo = glm::clamp(lo - pad, Vec2(0), Vec2(1));
    hi = glm::clamp(hi + pad, Vec2(0), Vec2(1));
    GLint x0 = static_cast<GLint>(std::floor(lo.x * kSize)), y0 = static_cast<GLint>(std::floor(lo.y * kSize));
    GLint x1 = static_cast<GLint>(std::ceil(hi.x * kSize)), y1 = static_cast<GLint>(std::ceil(hi.y * kSize));
    glBindFramebuffer(GL_FRAMEBUFFER, moving_.fbo);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    glClear(GL_DEPTH_BUFFER_BIT);
    Draw(moving_items_, stats);
    glDisable(GL_SCISSOR_TEST);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  stats.shadowsDrawn = true;
}

}  // namespace sky
