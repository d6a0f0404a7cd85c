/*
 * Draws sprites, then lines, then particles as blended quads. Draw works out the corners, Quad
 * appends them to vertices_ as triangles, and Flush uploads the batch, draws it with one texture,
 * tint and blend mode, and empties it for the next. Init has to run before Draw, with the GL
 * context current; the program waits until there is something to draw.
 */
#include "platform/render/billboard_pass.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_service.h"
#include "platform/render/shaders_builtin.h"
#include "platform/render/sprite_renderer.h"

namespace sky {

bool BillboardPass::EnsureProgram() {
  // A failed build is remembered as well, so a broken shader is compiled once and not every frame.
  // Destroy clears the flag.
  if (tried_) return program_ != 0;
  tried_ = true;
  program_ = BuildProgram(log_, WithFog(shaders::kBillboardVertex), shaders::kBillboardFragment, "Particles");
  auto B = [&](const char* n) { return glGetUniformLocation(program_, n); };
  viewProj_ = B("uViewProj");
  mainTex_ = B("uMainTex");
  tint_ = B("uTint");
  additive_ = B("uAdditive");
  fogColor_ = B("uFogColor");
  fogParams_ = B("uFogParams");
  fogOn_ = B("uFogOn");
  camPos_ = B("uCamPos");
  return program_ != 0;
}

void BillboardPass::Init() {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  // The vertex array records the buffer bound at each glVertexAttribPointer call, so both must be
  // bound first. Flush can later resize the buffer without repeating this setup, because its name
  // stays the same.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Locations 0, 2 and 3 have to match the inputs of the billboard vertex shader.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);

  // Soft round dots: what particles look like with no texture of their own.
  dot_ = Texture::Create(64, 64, Color::Clear());
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Pixel centres are mapped to -1..1 across the texture: x = 0 gives about -0.98 and x = 31
      // about -0.02.
      float dx = (static_cast<float>(x) + 0.5f) / 32.0f - 1.0f, dy = (static_cast<float>(y) + 0.5f) / 32.0f - 1.0f;
      // Alpha falls from the centre to zero at the inscribed circle, and the clamp keeps the
      // corners clear so the quad's outline never shows. The next line smooths the slope at both
      // ends: 0.25 becomes about 0.16, while 0.5 stays 0.5.
      float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      dot_->SetPixel(x, y, Color(1, 1, 1, a * a * (3 - 2 * a)));
    }
  dot_->wrapMode = TextureWrap::Clamp;
  // A soft dot needs no mip levels, and plain bilinear halves its sampling cost.
  dot_->mipmaps = false;
  dot_->Apply();
  dot_->SetPath("(particle dot)");
}

void BillboardPass::Destroy() {
  if (program_) glDeleteProgram(program_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  // Cleared so that Init can be called again. With a stale capacity_, Flush would skip
  // glBufferData and write into a new buffer that has no storage.
  program_ = vao_ = vbo_ = 0;
  tried_ = false;
  capacity_ = 0;
}

void BillboardPass::Flush(Texture* tex, Color tint, bool additive, RenderStats& stats) {
  // A line with only degenerate segments, or a system wholly out of view, ends here without a draw
  // call.
  if (vertices_.empty()) return;
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  size_t bytes = vertices_.size() * sizeof(Vertex);
  if (bytes > capacity_) {
    // At least doubling keeps reallocations rare: from 1000 bytes, a need of 1200 allocates 2000,
    // and a need of 5000 allocates 5000.
    capacity_ = std::max(bytes, capacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  }
  // Each batch overwrites the buffer from its start. GL keeps commands in order, so draws already
  // issued still use their own data.
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
  BindTexture(0, tex);
  Vec4 t = V4(tint);
  glUniform4fv(tint_, 1, &t.x);
  glUniform1f(additive_, additive ? 1.0f : 0.0f);
  // Additive quads add their colour, scaled by alpha, to what is there, so their order does not
  // matter; alpha-blended ones must arrive far to near.
  glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  glBindVertexArray(0);
  ++stats.drawCalls;
  vertices_.clear();
}

void BillboardPass::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec4 uv, Vec4 col) {
  // a: uv (u0, v1), b: (u1, v1), c: (u1, v0), d: (u0, v0)
  Vertex va{a, {uv.x, uv.w}, col}, vb{b, {uv.z, uv.w}, col}, vc{c, {uv.z, uv.y}, col}, vd{d, {uv.x, uv.y}, col};
  vertices_.insert(vertices_.end(), {va, vb, vc, va, vc, vd});
}

void BillboardPass::Draw(const Mat4& viewProj, Vec3 camPos, Quat camRot, const Frustum& frustum, RenderStats& stats) {
  if (SpriteRenderer::enabledSprites().empty() && LineRenderer::enabledLines().empty() &&
      ParticleSystem::enabledSystems().empty())
    return;
  if (!EnsureProgram()) return;
  glUseProgram(program_);
  glUniformMatrix4fv(viewProj_, 1, GL_FALSE, &viewProj[0][0]);
  glUniform1i(mainTex_, 0);
  SetFogUniforms(fogColor_, fogParams_, fogOn_, camPos_, camPos);
  glEnable(GL_BLEND);
  // Without this a near translucent quad would hide whatever is drawn behind it later in the pass.
  glDepthMask(GL_FALSE);
  // Flipped sprites reverse their winding and would vanish with culling on.
  glDisable(GL_CULL_FACE);

  // Picks tint, blend mode and texture for lines and particles. kTintColor wins over kColor, and
  // the fallback texture serves both a missing material and a material without a texture. The
  // returned pointer is not owned.
  auto materialLook = [&](const Material* m, Texture* fallback, Color& tint, bool& additive) -> Texture* {
    tint = Color::White();
    additive = false;
    if (!m) return fallback;
    if (m->HasColor(Material::kTintColor)) tint = m->GetColor(Material::kTintColor);
    else if (m->HasColor(Material::kColor)) tint = m->GetColor(Material::kColor);
    additive = m->renderQueue == RenderQueue::Additive;
    Texture* t = m->mainTexture();
    return t ? t : fallback;
  };

  // Sprites, by sorting order, then far to near.
  std::vector<SpriteRenderer*>& sprites = sprites_;
  // Sorts a copy, leaving the shared list of enabled sprites in its own order.
  sprites.assign(SpriteRenderer::enabledSprites().begin(), SpriteRenderer::enabledSprites().end());
  std::stable_sort(sprites.begin(), sprites.end(), [&](SpriteRenderer* a, SpriteRenderer* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return glm::length(a->transform()->position() - camPos) > glm::length(b->transform()->position() - camPos);
  });
  for (SpriteRenderer* s : sprites) {
    if (!s->sprite || !s->sprite->texture) continue;
    const Mat4& m = s->transform()->localToWorldMatrix();
    Vec2 size = s->sprite->size();
    // The pivot is a fraction of the size: a width of 2 with pivot 0.5 spans -1 to 1, and with
    // pivot 0 spans 0 to 2. Swapping the ends below mirrors the picture within the same rectangle.
    float x0 = -s->sprite->pivot.x * size.x, x1 = x0 + size.x;
    float y0 = -s->sprite->pivot.y * size.y, y1 = y0 + size.y;
    if (s->flipX) std::swap(x0, x1);
    if (s->flipY) std::swap(y0, y1);
    auto P = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0, 1)); };
    Quad(P(x0, y0), P(x1, y0), P(x1, y1), P(x0, y1), s->sprite->uvRect(), V4(s->color));
    // One draw per sprite keeps the sorted order even where textures alternate. The sprite's
    // colour is already in its vertices, hence the white tint.
    Flush(s->sprite->texture.get(), Color::White(), false, stats);
  }

  // Lines: each segment a ribbon turned towards the camera.
  for (LineRenderer* l : LineRenderer::enabledLines()) {
    if (l->points.size() < 2) continue;
    Color tint;
    bool additive;
    Texture* tex = materialLook(l->material.get(), Texture::whiteTexture(), tint, additive);
    Vec4 col = V4(l->color);
    for (size_t i = 0; i + 1 < l->points.size(); ++i) {
      Vec3 a = l->WorldPoint(i), b = l->WorldPoint(i + 1);
      // Perpendicular to both the segment and the direction to the camera, which turns the
      // ribbon's flat side to the viewer. It shrinks to zero when the segment has no length or
      // points straight at the camera; those are skipped to avoid dividing by zero.
      Vec3 side = glm::cross(b - a, camPos - a);
      float len = glm::length(side);
      if (len < 1e-6f) continue;
      side *= (l->width * 0.5f) / len;
      Quad(a - side, b - side, b + side, a + side, Vec4(0, 0, 1, 1), col);
    }
    Flush(tex, tint, additive, stats);
  }

  // Particles: systems far to near; inside an alpha-blended system, too.
  Vec3 right = camRot * Vec3(1, 0, 0), up = camRot * Vec3(0, 1, 0), fwd = camRot * Vec3(0, 0, 1);
  std::vector<ParticleSystem*>& systems = systems_;
  systems.assign(ParticleSystem::enabledSystems().begin(), ParticleSystem::enabledSystems().end());
  std::sort(systems.begin(), systems.end(), [&](ParticleSystem* a, ParticleSystem* b) {
    return glm::length(a->transform()->position() - camPos) > glm::length(b->transform()->position() - camPos);
  });
  std::vector<const Particle*>& order = order_;
  for (ParticleSystem* ps : systems) {
    if (ps->particles().empty()) continue;
    Color tint;
    bool additive;
    Texture* tex = materialLook(ps->material.get(), dot_.get(), tint, additive);
    // A non-positive aspect from content would fold the quad away; keep it a sane piece.
    float aspect = std::clamp(ps->aspect, 0.05f, 20.0f);
    // Height is width / aspect, so an aspect of 0.5 gives a reach of 2 and an aspect of 2 gives 1.
    // Culling with size alone could drop tall particles still partly in view.
    float reach = std::max(1.0f, 1.0f / aspect);  // the longer side, as a multiple of the width
    order.clear();
    for (const Particle& p : ps->particles())
      if (frustum.Sphere(p.position, p.size * reach)) order.push_back(&p);
    if (!additive)
      std::sort(order.begin(), order.end(), [&](const Particle* a, const Particle* b) {
        // Compares depth along the view direction, not distance from the camera.
        return glm::dot(a->position - camPos, fwd) > glm::dot(b->position - camPos, fwd);
      });
    for (const Particle* p : order) {
      Vec3 r = right, u = up;
      // Turns both axes within the view plane: at 90 degrees r becomes up and u becomes minus
      // right.
      if (p->angle != 0) {
        float a = p->angle * math::kDeg2Rad, c = std::cos(a), s = std::sin(a);
        r = right * c + up * s;
        u = up * c - right * s;
      }
      float half = p->size * 0.5f;
      // Flutter narrows only the width, so the quad folds to a line at 0.
      r *= half * p->flutter;
      u *= half / aspect;
      Vec4 col = V4(p->color);
      if (p->flutter < 1) {
        // Turned away from the light as it goes edge on: a flash as it turns back.
        float shade = 0.55f + 0.45f * p->flutter;
        // Alpha is left alone, so a turning piece darkens without fading.
        col.x *= shade;
        col.y *= shade;
        col.z *= shade;
      }
      Quad(p->position - r - u, p->position + r - u, p->position + r + u, p->position - r + u, Vec4(0, 0, 1, 1), col);
    }
    stats.particlesDrawn += static_cast<int>(order.size());
    Flush(tex, tint, additive, stats);
  }
  glDisable(GL_BLEND);
  // A depth mask left off would also keep a later glClear from clearing the depth buffer.
  glDepthMask(GL_TRUE);
}

}  // namespace sky
