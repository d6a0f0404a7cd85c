#include "platform/render/render_service.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/render/billboard_pass.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_cache.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/post_chain.h"
#include "platform/render/render_settings.h"
#include "platform/render/shaders_builtin.h"
#include "platform/render/shadow_pass.h"
#include "platform/render/sky_pass.h"
#include "platform/render/window.h"

namespace sky {

// ------------------------------------------------------- shared pass helpers

void RenderLog::Report(const std::string& msg) {
  if (reported.insert(msg).second) {
    log::Error(msg);
    lastError = msg;
  }
}

GLuint BuildProgram(RenderLog& log, const std::string& vs, const std::string& fs, const std::string& name) {
  std::string err;
  GLuint p = gl::CompileProgram(vs, fs, name, err);
  if (!p) log.Report("renderer: " + err);
  return p;
}

std::string WithFog(const char* src) {
  std::string s = src;
  auto at = s.find("FOG_FUNCTIONS");
  if (at != std::string::npos) s.replace(at, 13, shaders::kFogFunctions);
  return s;
}

void SetFogUniforms(GLint color, GLint params, GLint on, GLint camPos, Vec3 cam) {
  Vec4 c = V4(RenderSettings::fogColor);
  glUniform4fv(color, 1, &c.x);
  Vec4 p(static_cast<float>(RenderSettings::fogMode == FogMode::Linear ? 0 : RenderSettings::fogMode == FogMode::Exponential ? 1 : 2),
         RenderSettings::fogDensity, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance);
  glUniform4fv(params, 1, &p.x);
  glUniform1f(on, RenderSettings::fog ? 1.0f : 0.0f);
  glUniform3fv(camPos, 1, &cam.x);
}

void BindTexture(int unit, Texture* t) {
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  glBindTexture(GL_TEXTURE_2D, gl::TextureName(t ? *t : *Texture::whiteTexture()));
}

namespace {

constexpr int kEarlyFlushDraws = 16;  // opaque draws before the first flush
// LOW's coarse meshes: radius per metre of distance under which a round
// primitive is drawn coarse (about 40 pixels across at 720 lines, 60° view).
constexpr float kLowLodBias = 0.032f;

struct LitUniforms {
  GLint model, viewProj, normalMatrix, lightViewProj, mainTex, shadowMap, mainST, color, emission, rim, rimPower,
      gloss, unlit, lightDir, lightColor, ambientSky, ambientGround, shadowOn, shadowStrength, shadowTexel,
      receiveShadows, fogColor, fogParams, fogOn, camPos, glowMask, glow, movingShadowMap, movingRect, nearFade;
};

// A lit program and where its uniforms are (-1 for those it does not have).
struct LitShader {
  GLuint program = 0;
  LitUniforms u{};
  bool tried = false;   // built (or failed to) on first use
  uint64_t camera = 0;  // the camera its camera values are set for
};

LitUniforms LitLocations(GLuint p) {
  if (!p) return LitUniforms{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  auto L = [&](const char* n) { return glGetUniformLocation(p, n); };
  return {L("uModel"), L("uViewProj"), L("uNormalMatrix"), L("uLightViewProj"), L("uMainTex"), L("uShadowMap"),
          L("uMainST"), L("uColor"), L("uEmission"), L("uRim"), L("uRimPower"), L("uGloss"), L("uUnlit"),
          L("uLightDir"), L("uLightColor"), L("uAmbientSky"), L("uAmbientGround"), L("uShadowOn"),
          L("uShadowStrength"), L("uShadowTexel"), L("uReceiveShadows"), L("uFogColor"), L("uFogParams"),
          L("uFogOn"), L("uCamPos"), L("uGlowMask"), L("uGlow"), L("uMovingShadowMap"), L("uMovingRect"), L("uNearFade")};
}

// A camera's viewport in pixels of a w×h frame: x, y, width, height.
struct PixelViewport {
  GLint x, y;
  GLsizei w, h;
};
PixelViewport ViewportOf(const Camera* cam, int w, int h) {
  return {static_cast<GLint>(cam->rect.x * static_cast<float>(w)), static_cast<GLint>(cam->rect.y * static_cast<float>(h)),
          static_cast<GLsizei>(cam->rect.z * static_cast<float>(w)), static_cast<GLsizei>(cam->rect.w * static_cast<float>(h))};
}

// Whether a camera later in the draw order clears every pixel of camera i's
// viewport: what i draws would never be seen. The level's intro keeps the
// chase camera and the intro rig's cameras running under the one on top,
// each a whole frame of work.
bool CoveredByLater(const std::vector<Camera*>& cams, size_t i, int w, int h) {
  PixelViewport r = ViewportOf(cams[i], w, h);
  for (size_t j = i + 1; j < cams.size(); ++j) {
    if (!cams[j]->clearColor) continue;  // an overlay keeps what is under it
    PixelViewport o = ViewportOf(cams[j], w, h);
    if (o.x <= r.x && o.y <= r.y && o.x + o.w >= r.x + r.w && o.y + o.h >= r.y + r.h) return true;
  }
  return false;
}

bool HasMainTexture(const Material* m) {
  const Material::TextureSlot* slot = m->FindTexture(Material::kMainTex);
  return slot && slot->get();
}

}  // namespace

// The frame: the scene image, the lit meshes, and the passes around them.
struct RenderService::Impl {
  Window& window;
  RenderLog log;
  MeshCache meshes{log};
  ShadowPass shadows{log};
  SkyPass sky{log};
  BillboardPass billboards{log};
  PostChain post{log};
  RenderStats* stats = nullptr;

  // Per-pixel lighting with shadows and highlights (MEDIUM, HIGH), and the
  // LOW level's per-vertex lighting, each untextured [0] and textured [1]:
  // on a software rasteriser even a 1×1 white texture costs a filtered
  // fetch per pixel, and most of our materials have no texture.
  // Each is built the first time a frame needs it: a start that shows only
  // menus never waits for them.
  LitShader pixelLit[2], vertexLit[2];
  const LitUniforms* lit = &pixelLit[1].u;  // of the program in use
  GLuint litInUse = 0;
  bool vertexLighting = false;  // this frame draws with vertexLit
  float lodBias = 0;            // coarse meshes below this radius per metre of distance; 0 never

  // Scene image, only while the quality level asks for multisampling; with
  // none the scene draws straight into the window's frame (targetFbo), which
  // saves a full-screen copy and a wait for the rasteriser every frame.
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  int sceneW = 0, sceneH = 0, sceneSamples = -1;
  GLint maxSamples = -1;
  GLuint targetFbo = 0;  // where cameras draw: sceneFbo or the frame

  std::vector<DrawItem> opaque, transparent;
  std::vector<DrawItem> farOpaque, farTransparent;  // MeshRenderer::far

  explicit Impl(Window& w) : window(w) {}

  // The camera being drawn, for the lit programs it brings into use.
  struct {
    Mat4 viewProj{1.0f};
    Vec3 position{0};
    Light* sun = nullptr;
    bool shadowsOn = false;
    uint64_t serial = 0;
  } camera;

  LitShader& Lit(bool perVertex, int textured) {
    LitShader& s = perVertex ? vertexLit[textured] : pixelLit[textured];
    if (s.tried) return s;
    s.tried = true;
    GLuint p = 0;
    if (perVertex) {
      std::string fs = std::string("#version 330 core\n") + (textured ? "#define LIT_TEXTURED\n" : "") +
                       shaders::kVertexLitFragmentBody;
      p = BuildProgram(log, WithFog(shaders::kVertexLitVertex), fs,
                       textured ? "Standard (vertex lit, textured)" : "Standard (vertex lit)");
    } else {
      std::string fs = WithFog(shaders::kLitFragment);
      if (textured) fs.insert(fs.find('\n') + 1, "#define LIT_TEXTURED\n");
      p = BuildProgram(log, shaders::kLitVertex, fs, textured ? "Standard" : "Standard (untextured)");
    }
    s.program = p;
    s.u = LitLocations(p);
    return s;
  }

  void Init() {
    billboards.Init();
    sky.Init();
    shadows.Init();
    post.Init();
  }

  void Destroy() {
    for (GLuint& sm : lowSampler)
      if (sm) glDeleteSamplers(1, &sm), sm = 0;
    for (LitShader* s : {&pixelLit[0], &pixelLit[1], &vertexLit[0], &vertexLit[1]}) {
      if (s->program) glDeleteProgram(s->program);
      *s = LitShader{};
    }
    meshes.Destroy();
    billboards.Destroy();
    sky.Destroy();
    shadows.Destroy();
    post.Destroy();
    FreeScene();
  }

  void FreeScene() {
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    sceneFbo = sceneColor = sceneDepth = 0;
  }

  // The image the cameras draw into, w×h with `samples` (0: one sample).
  // With one sample, the frame's own size and a depth buffer in the frame (or
  // no mesh to need one), they draw straight into the frame: no copy, no wait
  // for the rasteriser.
  void EnsureScene(int w, int h, int samples, GLuint frameFbo, bool frameUsable) {
    if (maxSamples < 0) glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(samples, static_cast<int>(maxSamples));
    if (samples < 2) samples = 0;
    if (samples == 0 && frameUsable) {
      if (sceneFbo) FreeScene();
      targetFbo = frameFbo;
      sceneW = w;
      sceneH = h;
      sceneSamples = 0;
      return;
    }
    if (sceneFbo && w == sceneW && h == sceneH && samples == sceneSamples) {
      targetFbo = sceneFbo;
      return;
    }
    FreeScene();
    glGenFramebuffers(1, &sceneFbo);
    glGenRenderbuffers(1, &sceneColor);
    glGenRenderbuffers(1, &sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      log.Report("renderer: scene image " + std::to_string(w) + "x" + std::to_string(h) + " incomplete");
    sceneW = w;
    sceneH = h;
    sceneSamples = samples;
    targetFbo = sceneFbo;
  }

  // ------------------------------------------------------------ lit meshes

  // LOW samples its textures from the nearest mip level only: half the
  // texel reads of blending two levels, and at LOW's resolution the step
  // between levels hardly shows. One sampler per wrap mode.
  GLuint lowSampler[2] = {0, 0};
  GLuint LowSampler(const Texture* t) {
    if (!t || t->filterMode != FilterMode::Bilinear || !t->mipmaps) return 0;
    int i = t->wrapMode == TextureWrap::Repeat ? 0 : 1;
    if (!lowSampler[i]) {
      glGenSamplers(1, &lowSampler[i]);
      glSamplerParameteri(lowSampler[i], GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
      glSamplerParameteri(lowSampler[i], GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      GLint wrap = i == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
      glSamplerParameteri(lowSampler[i], GL_TEXTURE_WRAP_S, wrap);
      glSamplerParameteri(lowSampler[i], GL_TEXTURE_WRAP_T, wrap);
    }
    return lowSampler[i];
  }

  void SetMaterialUniforms(Material* m, bool unlit) {
    const Material::TextureSlot* slot = m->FindTexture(Material::kMainTex);
    Texture* tex = slot ? slot->get() : nullptr;
    BindTexture(0, tex);
    if (vertexLighting) glBindSampler(0, LowSampler(tex));
    Vec4 st = slot ? Vec4(slot->scale, slot->offset) : Vec4(1, 1, 0, 0);
    glUniform4fv(lit->mainST, 1, &st.x);
    Color c = m->GetColor(Material::kColor);
    if (m->shaderName() == "Particles" && m->HasColor(Material::kTintColor)) c = m->GetColor(Material::kTintColor);
    Vec4 cv = V4(c);
    glUniform4fv(lit->color, 1, &cv.x);
    Vec4 e = m->HasColor(Material::kEmissionColor) ? V4(m->GetColor(Material::kEmissionColor)) : Vec4(0);
    glUniform4fv(lit->emission, 1, &e.x);
    Vec4 rim = m->HasColor(Material::kRimColor) ? V4(m->GetColor(Material::kRimColor)) : Vec4(0);
    glUniform4fv(lit->rim, 1, &rim.x);
    static const int rimPower = Shader::PropertyToID("_RimPower"), gloss = Shader::PropertyToID("_Glossiness");
    glUniform1f(lit->rimPower, std::max(0.1f, m->GetFloat(rimPower, 3.0f)));
    glUniform1f(lit->gloss, std::clamp(m->GetFloat(gloss, 0.2f), 0.0f, 1.0f));
    glUniform1f(lit->unlit, unlit ? 1.0f : 0.0f);
    static const int glowMask = Shader::PropertyToID("_GlowMask");
    glUniform1f(lit->glowMask, m->GetFloat(glowMask, 0.0f) > 0.5f && tex ? 1.0f : 0.0f);
    glUniform1f(lit->glow, RenderSettings::glow);
    // Pieces the car flies through (coins) fade out as they reach the
    // camera instead of filling the screen; only in the transparent queue.
    static const int nearFade = Shader::PropertyToID("_NearFade");
    float fade = m->renderQueue == RenderQueue::Opaque ? 0.0f : std::max(0.0f, m->GetFloat(nearFade, 0.0f));
    if (lit->nearFade >= 0) glUniform1f(lit->nearFade, fade);
  }

  // The lit program for a material this frame; switches to it if need be.
  // Returns true when it switched (its material uniforms are then stale).
  bool UseLitFor(const Material* m) {
    int textured = HasMainTexture(m) ? 1 : 0;
    LitShader* s = &Lit(vertexLighting, textured);
    // Without its untextured build a material takes the textured one.
    if (!s->program && !textured) s = &Lit(vertexLighting, 1);
    if (s->program == litInUse) return false;
    litInUse = s->program;
    lit = &s->u;
    if (s->program && s->camera != camera.serial) {
      CameraUniforms(*s, camera.viewProj, camera.position, camera.sun, camera.shadowsOn);
      s->camera = camera.serial;
    }
    glUseProgram(s->program);
    return true;
  }

  void DrawMeshes(std::vector<DrawItem>& items, bool transparentQueue) {
    if (items.empty()) return;
    Material* current = nullptr;
    GLuint vao = 0;
    float receive = -1;
    litInUse = 0;
    for (auto& it : items) {
      if (UseLitFor(it.material)) {
        current = nullptr;
        receive = -1;
      }
      if (!litInUse) continue;  // its program did not build (and said so)
      if (it.material != current) {
        current = it.material;
        SetMaterialUniforms(current, it.unlit);
        if (transparentQueue)
          glBlendFunc(GL_SRC_ALPHA, current->renderQueue == RenderQueue::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      }
      glUniformMatrix4fv(lit->model, 1, GL_FALSE, &it.model[0][0]);
      glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
      glUniformMatrix3fv(lit->normalMatrix, 1, GL_FALSE, &nm[0][0]);
      float r = it.renderer->receiveShadows ? 1.0f : 0.0f;
      if (r != receive && lit->receiveShadows >= 0) glUniform1f(lit->receiveShadows, receive = r);
      if (it.mesh->vao != vao) {
        vao = it.mesh->vao;
        glBindVertexArray(vao);
      }
      glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
      ++stats->drawCalls;
      ++stats->meshesDrawn;
      // Hand the nearest objects (the ground, the car, the closest props:
      // most of the covered pixels) to the rasteriser now. A software one
      // otherwise starts only when the frame is flushed, so its threads would
      // idle while this thread sets up the rest of the scene.
      if (!transparentQueue && stats->meshesDrawn == kEarlyFlushDraws) glFlush();
    }
    glBindVertexArray(0);
    glBindSampler(0, 0);
  }

  // The camera's values go to every lit program this frame may use.
  void CameraUniforms(const LitShader& s, const Mat4& viewProj, Vec3 camPos, Light* sun, bool shadowsOn) {
    if (!s.program) return;
    const LitUniforms& u = s.u;
    Vec3 lightDir = sun ? sun->direction() : Vec3(0, -1, 0);
    Vec3 lightColor = sun ? V3(sun->color) * sun->intensity : Vec3(0);
    Vec3 ambSky = V3(RenderSettings::ambientLight), ambGround = V3(RenderSettings::ambientGroundColor);
    glUseProgram(s.program);
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    glUniformMatrix4fv(u.lightViewProj, 1, GL_FALSE, &shadows.lightViewProj()[0][0]);
    glUniform1i(u.mainTex, 0);
    glUniform1i(u.shadowMap, 1);
    glUniform1i(u.movingShadowMap, 2);
    Vec4 rect = shadowsOn ? shadows.movingRect() : Vec4(1, 1, 0, 0);
    glUniform4fv(u.movingRect, 1, &rect.x);
    glUniform1f(u.shadowOn, shadowsOn ? 1.0f : 0.0f);
    glUniform1f(u.shadowStrength, sun ? std::clamp(sun->shadowStrength, 0.0f, 1.0f) : 0.0f);
    glUniform1f(u.shadowTexel, ShadowPass::texel());
    glUniform3fv(u.lightDir, 1, &lightDir.x);
    glUniform3fv(u.lightColor, 1, &lightColor.x);
    glUniform3fv(u.ambientSky, 1, &ambSky.x);
    glUniform3fv(u.ambientGround, 1, &ambGround.x);
    SetFogUniforms(u.fogColor, u.fogParams, u.fogOn, u.camPos, camPos);
  }

  // ------------------------------------------------------- the frame script

  // The far renderers of a camera (MeshRenderer::far), sorted, and the
  // projection they are drawn with; false when there are none.
  Mat4 farViewProj{1.0f};
  bool CollectFarLayer(Camera* cam, Vec3 camPos) {
    farOpaque.clear();
    farTransparent.clear();
    // From a little inside the near pass's far plane: a far mesh just past
    // it keeps its depth detail, and the two passes overlap without a seam.
    farViewProj = cam->farLayerProjectionMatrix(cam->effectiveFarClipPlane() * 0.05f) * cam->worldToCameraMatrix();
    Frustum frustum(farViewProj);
    meshes.Collect(&frustum, camPos, 0.0f, false, farOpaque, farTransparent, *stats, true);
    // LOW keeps the world's outline, not its veils: sheets of cloud and
    // haze blended over half the frame cost more than the whole track, so
    // there they stay with the rest, cut at the view distance.
    if (vertexLighting && !farTransparent.empty()) {
      transparent.insert(transparent.end(), farTransparent.begin(), farTransparent.end());
      farTransparent.clear();
      std::sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    }
    if (farOpaque.empty() && farTransparent.empty()) return false;
    std::sort(farOpaque.begin(), farOpaque.end(), [](const DrawItem& a, const DrawItem& b) { return a.nearDistance < b.nearDistance; });
    std::sort(farTransparent.begin(), farTransparent.end(), [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    return true;
  }

  // The lit programs take these when a mesh first brings them into use.
  void UseCamera(const Mat4& viewProj, Vec3 camPos, Light* sun, bool shadowsOn) {
    camera.viewProj = viewProj;
    camera.position = camPos;
    camera.sun = sun;
    camera.shadowsOn = shadowsOn;
    ++camera.serial;
  }

  void DrawTransparent(std::vector<DrawItem>& items) {
    if (items.empty()) return;
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    DrawMeshes(items, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  // One camera: the sun's shadow, then into the scene image the opaque
  // meshes near to far, the sky behind them, the transparent meshes far to
  // near, the billboards, and last the camera's effects.
  void RenderCamera(Camera* cam, Light* sun, bool shadowsOn) {
    ++stats->cameras;
    Mat4 viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
    Vec3 camPos = cam->transform()->position();
    Quat camRot = cam->transform()->rotation();
    Frustum frustum(viewProj);

    if (shadowsOn) shadows.Render(cam, sun, meshes, *stats);

    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
    post.SetFrame(targetFbo, sceneW, sceneH);
    auto [vx, vy, vw, vh] = ViewportOf(cam, sceneW, sceneH);
    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    glDepthMask(GL_TRUE);
    if (cam->clearColor) {
      Color bg = cam->backgroundColor;
      glClearColor(bg.r, bg.g, bg.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
      glClear(GL_DEPTH_BUFFER_BIT);
    }

    opaque.clear();
    transparent.clear();
    meshes.Collect(&frustum, camPos, lodBias, false, opaque, transparent, *stats);
    // Near to far: the rasteriser skips what the depth test hides, which on
    // a software rasteriser is most of the cost of a big scene.
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) { return a.nearDistance < b.nearDistance; });
    std::sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });

    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows.stillTexture(shadowsOn));
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, shadows.movingTexture(shadowsOn));
    glActiveTexture(GL_TEXTURE0);
    // The far world goes into the back half of the depth range, the rest
    // into the front half: whatever the view distance cut from the near
    // pass, the land and the skyline stay behind it. Near opaque first, so
    // the rasteriser skips the land the track covers.
    bool farLayer = cam->clearColor && CollectFarLayer(cam, camPos);
    if (farLayer) glDepthRange(0.0, 0.5);
    UseCamera(viewProj, camPos, sun, shadowsOn);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Our meshes are wound with cross(b - a, c - a) outward; in a left-handed
    // world seen through GL's clip space that is clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    DrawMeshes(opaque, false);
    if (farLayer) {
      glDepthRange(0.5, 1.0);
      UseCamera(farViewProj, camPos, sun, shadowsOn);
      DrawMeshes(farOpaque, false);
    }
    if (cam->clearColor && cam->clearSkybox) {
      // On the far plane, behind the far world too.
      if (farLayer) glDepthRange(0.0, 1.0);
      sky.Draw(viewProj, camPos, sun, *stats);
    }
    if (farLayer) {
      glDepthRange(0.5, 1.0);
      DrawTransparent(farTransparent);
      glDepthRange(0.0, 0.5);
      UseCamera(viewProj, camPos, sun, shadowsOn);
    }
    DrawTransparent(transparent);
    billboards.Draw(viewProj, camPos, camRot, frustum, *stats);
    if (farLayer) glDepthRange(0.0, 1.0);
    glDisable(GL_SCISSOR_TEST);

    post.Run(cam, targetFbo, sceneW, sceneH, vx, vy, vw, vh);
  }
};

RenderService::RenderService(Window& window) : window_(window), impl_(std::make_unique<Impl>(window)) {
  impl_->Init();
  gl::SetPostChain(&impl_->post);
}

RenderService::~RenderService() {
  if (gl::ActivePostChain() == &impl_->post) gl::SetPostChain(nullptr);
  if (gl::ContextId()) impl_->Destroy();
}

const std::string& RenderService::lastError() const { return impl_->log.lastError; }

namespace {
std::function<void(int, int)>& Underlay() {
  static std::function<void(int, int)> fn;
  return fn;
}
}  // namespace

void RenderService::SetUnderlay(std::function<void(int, int)> fn) { Underlay() = std::move(fn); }

void RenderService::Render() {
  Impl& I = *impl_;
  stats_ = RenderStats{};
  I.stats = &stats_;
  // One sample: the frame may be the window's own buffer (no copy to show
  // it). A multisampled scene resolves into an image of the frame's format.
  // A scene of pictures only (the splash, loading screens) has no edges to
  // smooth and no pixel work to save: it draws straight into the frame, with
  // no image of its own to copy up (each copy costs the software rasteriser
  // a program of its own to compile).
  const bool anyMesh = !MeshRenderer::enabledRenderers().empty();
  int samples = anyMesh ? QualitySettings::antiAliasing() : 0;
  window_.BindFrame(samples < 2);
  int w = window_.framebufferWidth(), h = window_.framebufferHeight();
  // The scene at a fraction of the frame's resolution, scaled up under the
  // UI, which keeps every pixel (the UI's backdrops go into the scene's image
  // and scale with it).
  float scale = samples < 2 && anyMesh ? QualitySettings::CurrentLevel().SceneScaleFor(h) : 1.0f;
  int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * scale))),
      sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * scale)));
  // The window's buffer has no depth: only a scene with nothing to hide draws there.
  I.EnsureScene(sw, sh, samples, window_.frameFramebuffer(), (!window_.frameIsWindow() || !anyMesh) && sw == w && sh == h);
  stats_.samples = I.sceneSamples;
  stats_.sceneWidth = sw;
  stats_.sceneHeight = sh;
  // LOW lights per vertex; the programs must all have built, else every
  // level falls back on the per-pixel one.
  // A scene with no mesh (the splash) builds none of them: each costs the
  // software rasteriser tens of milliseconds of compiling.
  I.vertexLighting =
      QualitySettings::GetQualityLevel() == 0 && anyMesh && I.Lit(true, 0).program && I.Lit(true, 1).program;
  I.lodBias = I.vertexLighting ? kLowLodBias : 0.0f;

  Light* sun = Light::sun();
  bool shadows = QualitySettings::CurrentLevel().shadows && sun && sun->shadows && I.shadows.EnsureProgram();
  I.shadows.BeginFrame();

  glBindFramebuffer(GL_FRAMEBUFFER, I.targetFbo);
  glViewport(0, 0, sw, sh);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (Underlay()) {
    Underlay()(sw, sh);
    glBindFramebuffer(GL_FRAMEBUFFER, I.targetFbo);
    glViewport(0, 0, sw, sh);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  const std::vector<Camera*>& cams = Camera::allCameras();
  for (size_t i = 0; i < cams.size(); ++i) {
    if (CoveredByLater(cams, i, sw, sh)) {
      ++stats_.camerasCovered;
      continue;
    }
    I.RenderCamera(cams[i], sun, shadows);
  }

  // Resolve or scale into the frame (unless the cameras drew there) and
  // leave that bound for the UI.
  if (I.targetFbo != window_.frameFramebuffer()) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, I.targetFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window_.frameFramebuffer());
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, w, h, GL_COLOR_BUFFER_BIT, sw == w && sh == h ? GL_NEAREST : GL_LINEAR);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, window_.frameFramebuffer());
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glFrontFace(GL_CCW);
  glUseProgram(0);
  glBindVertexArray(0);
  glActiveTexture(GL_TEXTURE0);
  I.post.SetFrame(window_.frameFramebuffer(), w, h);
}

namespace {
RenderStats& LastFrame() {
  static RenderStats s;
  return s;
}
}  // namespace

const RenderStats& RenderService::lastFrame() { return LastFrame(); }

void RenderService::EndFrame() {
  LastFrame() = stats_;
  RenderTexture::CollectUnused();
}

void RenderService::OnComponentDestroyed(Component* c) {
  if (auto* r = dynamic_cast<MeshRenderer*>(c)) impl_->meshes.Forget(r);
}

}  // namespace sky
