#include "platform/render/render_service.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/math/primitives.h"
#include "platform/render/camera.h"
#include "platform/render/gl_internal.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/post_effect.h"
#include "platform/render/render_settings.h"
#include "platform/render/shaders_builtin.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/window.h"

namespace sky {

const Material& GlobalShaderValues();  // material.cpp

namespace {

constexpr int kShadowSize = 2048;
constexpr float kShadowRange = 45.0f;  // half size of the sun's shadow box, metres
constexpr int kEarlyFlushDraws = 16;   // opaque draws before the first flush
// LOW's coarse meshes: radius per metre of distance under which a round
// primitive is drawn coarse (about 40 pixels across at 720 lines, 60° view).
constexpr float kLowLodBias = 0.032f;

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  Vec3 centre{0}, halfExtent{0};
  uint64_t revision = 0;
  size_t vertices = 0;
};

struct DynVertex {
  Vec3 position;
  Vec2 uv;
  Vec4 color;
};

struct LitUniforms {
  GLint model, viewProj, normalMatrix, lightViewProj, mainTex, shadowMap, mainST, color, emission, rim, rimPower,
      gloss, unlit, lightDir, lightColor, ambientSky, ambientGround, shadowOn, shadowStrength, shadowTexel,
      receiveShadows, fogColor, fogParams, fogOn, camPos, glowMask, glow;
};

// A lit program and where its uniforms are (-1 for those it does not have).
struct LitShader {
  GLuint program = 0;
  LitUniforms u{};
};

struct PostUniform {
  GLint location;
  GLenum type;
  int property;
  std::string name;
};

Vec4 V4(Color c) { return Vec4(c.r, c.g, c.b, c.a); }
Vec3 V3(Color c) { return Vec3(c.r, c.g, c.b); }

std::string WithFog(const char* src) {
  std::string s = src;
  auto at = s.find("FOG_FUNCTIONS");
  if (at != std::string::npos) s.replace(at, 13, shaders::kFogFunctions);
  return s;
}

// Frustum planes from a view-projection matrix (GL clip space).
struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& m) {
    Mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    for (auto& p : planes) p /= glm::length(Vec3(p));
  }
  bool Sphere(Vec3 c, float r) const {
    for (auto& p : planes)
      if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

}  // namespace

struct RenderService::Impl {
  Window& window;
  std::string lastError;
  std::set<std::string> reported;  // messages said once

  GLuint litProgram = 0, billboardProgram = 0, skyProgram = 0, shadowProgram = 0, copyProgram = 0;
  // Per-pixel lighting with shadows and highlights (MEDIUM, HIGH), and the
  // LOW level's per-vertex lighting, untextured [0] and textured [1].
  LitShader pixelLit, vertexLit[2];
  const LitUniforms* lit = &pixelLit.u;  // of the program in use
  GLuint litInUse = 0;
  bool vertexLighting = false;  // this frame draws with vertexLit
  GLint bbViewProj = -1, bbMainTex = -1, bbTint = -1, bbAdditive = -1, bbFogColor = -1, bbFogParams = -1,
        bbFogOn = -1, bbCamPos = -1;
  GLint shadowMVP = -1;
  std::map<GLuint, std::vector<PostUniform>> postUniforms;

  GLuint emptyVao = 0;
  GLuint dynVao = 0, dynVbo = 0;
  size_t dynCapacity = 0;
  std::vector<DynVertex> dyn;

  // Scene image, only while the quality level asks for multisampling; with
  // none the scene draws straight into the window's frame (targetFbo), which
  // saves a full-screen copy and a wait for the rasteriser every frame.
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  int sceneW = 0, sceneH = 0, sceneSamples = -1;
  GLuint targetFbo = 0;  // where cameras draw: sceneFbo or the frame

  struct SkyUniforms {
    GLint invViewProj, camPos, top, horizon, ground, sunColor, sunDir, sunCos, sharpness, exposure, fogColor, fogOn;
  } skyU{};

  GLuint shadowFbo = 0, shadowTex = 0, dummyShadowTex = 0;
  Mat4 lightViewProj{1.0f};
  bool shadowsThisCamera = false;

  std::unordered_map<const MeshData*, GpuMesh> primitiveMeshes;
  // LOW draws the round primitives with fewer facets once they are small on
  // screen: a software renderer sets up every triangle on the main thread,
  // and a far sphere of 768 triangles covers a few hundred pixels.
  struct Coarse {
    MeshData data;
    GpuMesh gpu;
  };
  std::unordered_map<const MeshData*, std::unique_ptr<Coarse>> coarseMeshes;  // by the full mesh
  std::unordered_map<uint64_t, GpuMesh> providedMeshes;  // by renderer id

  std::shared_ptr<Texture> particleTexture;
  std::shared_ptr<Shader> copyShader;

  // Where a null Blit destination draws (the camera's target).
  GLuint currentFbo = 0;
  int currentW = 0, currentH = 0;

  explicit Impl(Window& w) : window(w) {}

  void Report(const std::string& msg) {
    if (reported.insert(msg).second) {
      log::Error(msg);
      lastError = msg;
    }
  }

  GLuint Build(const std::string& vs, const std::string& fs, const std::string& name) {
    std::string err;
    GLuint p = gl::CompileProgram(vs, fs, name, err);
    if (!p) Report("renderer: " + err);
    return p;
  }

  void Init() {
    litProgram = Build(shaders::kLitVertex, WithFog(shaders::kLitFragment), "Standard");
    pixelLit = {litProgram, LitLocations(litProgram)};
    std::string vertexLitVs = WithFog(shaders::kVertexLitVertex);
    for (int textured = 0; textured < 2; ++textured) {
      std::string fs = std::string("#version 330 core\n") + (textured ? "#define LIT_TEXTURED\n" : "") +
                       shaders::kVertexLitFragmentBody;
      GLuint p = Build(vertexLitVs, fs, textured ? "Standard (vertex lit, textured)" : "Standard (vertex lit)");
      vertexLit[textured] = {p, LitLocations(p)};
    }
    billboardProgram = Build(WithFog(shaders::kBillboardVertex), shaders::kBillboardFragment, "Particles");
    skyProgram = Build(shaders::kSkyVertex, shaders::kSkyFragment, "Skybox/Gradient");
    shadowProgram = Build(shaders::kShadowVertex, shaders::kShadowFragment, "ShadowCaster");
    copyShader = Shader::Find("Hidden/Copy");
    copyProgram = PostProgram(*copyShader, 0);
    auto S = [&](const char* n) { return glGetUniformLocation(skyProgram, n); };
    skyU = {S("uInvViewProj"), S("uCamPos"), S("uTop"), S("uHorizon"), S("uGround"), S("uSunColor"), S("uSunDir"),
            S("uSunCos"), S("uSharpness"), S("uExposure"), S("uFogColor"), S("uFogOn")};
    auto B = [&](const char* n) { return glGetUniformLocation(billboardProgram, n); };
    bbViewProj = B("uViewProj");
    bbMainTex = B("uMainTex");
    bbTint = B("uTint");
    bbAdditive = B("uAdditive");
    bbFogColor = B("uFogColor");
    bbFogParams = B("uFogParams");
    bbFogOn = B("uFogOn");
    bbCamPos = B("uCamPos");
    shadowMVP = glGetUniformLocation(shadowProgram, "uMVP");

    glGenVertexArrays(1, &emptyVao);
    glGenVertexArrays(1, &dynVao);
    glGenBuffers(1, &dynVbo);
    glBindVertexArray(dynVao);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DynVertex), reinterpret_cast<void*>(offsetof(DynVertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(DynVertex), reinterpret_cast<void*>(offsetof(DynVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(DynVertex), reinterpret_cast<void*>(offsetof(DynVertex, color)));
    glBindVertexArray(0);

    // A 1×1 depth texture stands in for the shadow map when there are no
    // shadows, so the shadow sampler always has a depth texture behind it.
    MakeDepthTexture(dummyShadowTex, 1);

    // Soft round dots: what particles look like with no texture of their own.
    particleTexture = Texture::Create(64, 64, Color::Clear());
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        float dx = (static_cast<float>(x) + 0.5f) / 32.0f - 1.0f, dy = (static_cast<float>(y) + 0.5f) / 32.0f - 1.0f;
        float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
        particleTexture->SetPixel(x, y, Color(1, 1, 1, a * a * (3 - 2 * a)));
      }
    particleTexture->wrapMode = WrapMode::Clamp;
    // A soft dot needs no mip levels, and plain bilinear halves its sampling cost.
    particleTexture->mipmaps = false;
    particleTexture->Apply();
    particleTexture->SetPath("(particle dot)");
  }

  // A square depth texture set up for shadow comparisons.
  static void MakeDepthTexture(GLuint& t, int size) {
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

  static LitUniforms LitLocations(GLuint p) {
    if (!p) return LitUniforms{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    auto L = [&](const char* n) { return glGetUniformLocation(p, n); };
    return {L("uModel"), L("uViewProj"), L("uNormalMatrix"), L("uLightViewProj"), L("uMainTex"), L("uShadowMap"),
            L("uMainST"), L("uColor"), L("uEmission"), L("uRim"), L("uRimPower"), L("uGloss"), L("uUnlit"),
            L("uLightDir"), L("uLightColor"), L("uAmbientSky"), L("uAmbientGround"), L("uShadowOn"),
            L("uShadowStrength"), L("uShadowTexel"), L("uReceiveShadows"), L("uFogColor"), L("uFogParams"),
            L("uFogOn"), L("uCamPos"), L("uGlowMask"), L("uGlow")};
  }

  void EnsureShadowMap() {
    if (shadowFbo) return;
    MakeDepthTexture(shadowTex, kShadowSize);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Report("renderer: shadow map incomplete");
  }

  void Destroy() {
    for (GLuint p : {litProgram, vertexLit[0].program, vertexLit[1].program, billboardProgram, skyProgram, shadowProgram})
      if (p) glDeleteProgram(p);
    for (auto& [k, m] : primitiveMeshes) FreeMesh(m);
    for (auto& [k, m] : providedMeshes) FreeMesh(m);
    for (auto& [k, c] : coarseMeshes) FreeMesh(c->gpu);
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteVertexArrays(1, &dynVao);
    glDeleteBuffers(1, &dynVbo);
    FreeScene();
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    glDeleteTextures(1, &dummyShadowTex);
  }

  static void FreeMesh(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    m = GpuMesh{};
  }

  void Upload(GpuMesh& g, const MeshData& d) {
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
    }
    std::vector<float> v;
    v.reserve(d.positions.size() * 8);
    for (size_t i = 0; i < d.positions.size(); ++i) {
      Vec3 p = d.positions[i];
      Vec3 n = i < d.normals.size() ? d.normals[i] : Vec3(0, 1, 0);
      Vec2 t = i < d.uvs.size() ? d.uvs[i] : Vec2(0);
      v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
    }
    // Indices that point past the vertices would read garbage: drop those triangles.
    std::vector<uint32_t> idx;
    idx.reserve(d.indices.size());
    for (size_t t = 0; t + 2 < d.indices.size(); t += 3)
      if (d.indices[t] < d.positions.size() && d.indices[t + 1] < d.positions.size() && d.indices[t + 2] < d.positions.size())
        idx.insert(idx.end(), {d.indices[t], d.indices[t + 1], d.indices[t + 2]});
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(idx.size());
    Vec3 lo = d.BoundsMin(), hi = d.BoundsMax();
    g.centre = (lo + hi) * 0.5f;
    g.halfExtent = (hi - lo) * 0.5f;
    g.vertices = d.positions.size();
  }

  GpuMesh* MeshFor(MeshRenderer* r) {
    const MeshData* d = r->ResolveMesh();
    if (!d) {
      if (!r->mesh.empty()) Report("mesh renderer on '" + r->gameObject()->name + "': unknown mesh \"" + r->mesh + "\"");
      return nullptr;
    }
    if (d->empty()) return nullptr;
    if (!r->mesh.empty()) {
      GpuMesh& g = primitiveMeshes[d];
      if (!g.vao) Upload(g, *d);
      return &g;
    }
    ObjectId id = r->id();
    uint64_t key = (static_cast<uint64_t>(id.slot) << 32) | id.generation;
    GpuMesh& g = providedMeshes[key];
    uint64_t rev = r->meshRevision();
    if (!g.vao || g.revision != rev || g.vertices != d->positions.size()) {
      Upload(g, *d);
      g.revision = rev;
    }
    return &g;
  }

  // The coarse stand-in for a named primitive, or null for those that have none.
  GpuMesh* CoarseFor(MeshRenderer* r, const GpuMesh* full) {
    const MeshData* d = primitives::Find(r->mesh);
    if (!d) return nullptr;
    auto it = coarseMeshes.find(d);
    if (it == coarseMeshes.end()) {
      std::unique_ptr<Coarse> c;
      // The same shapes as primitives::Find makes, at half the segments.
      if (r->mesh == "sphere") c = std::make_unique<Coarse>(Coarse{primitives::Sphere(0.5f, 12, 8), {}});
      else if (r->mesh == "cylinder") c = std::make_unique<Coarse>(Coarse{primitives::Cylinder(0.5f, 2.0f, 12), {}});
      else if (r->mesh == "capsule") c = std::make_unique<Coarse>(Coarse{primitives::Capsule(0.5f, 2.0f, 12, 4), {}});
      if (c) Upload(c->gpu, c->data);
      it = coarseMeshes.emplace(d, std::move(c)).first;
    }
    if (!it->second || it->second->gpu.count == 0 || it->second->gpu.count >= full->count) return nullptr;
    return &it->second->gpu;
  }

  void FreeScene() {
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    sceneFbo = sceneColor = sceneDepth = 0;
  }

  GLint maxSamples = -1;

  void EnsureScene(int w, int h, int samples, GLuint frameFbo) {
    if (maxSamples < 0) glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(samples, static_cast<int>(maxSamples));
    if (samples < 2) samples = 0;
    if (samples == 0) {
      // Nothing to resolve: draw into the frame itself (it has its own depth).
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
      Report("renderer: scene image " + std::to_string(w) + "x" + std::to_string(h) + " incomplete");
    sceneW = w;
    sceneH = h;
    sceneSamples = samples;
    targetFbo = sceneFbo;
  }

  // ---------------------------------------------------------- post shaders

  GLuint PostProgram(const Shader& s, int pass) {
    if (s.context != gl::ContextId()) {
      s.programs.assign(s.passes.size(), 0);
      s.context = gl::ContextId();
    }
    if (pass < 0 || pass >= s.passCount()) return 0;
    GLuint& p = s.programs[static_cast<size_t>(pass)];
    if (p) return p;
    if (s.passes[static_cast<size_t>(pass)].fragment.empty()) return 0;
    std::string err;
    p = gl::CompileProgram(shaders::kFullScreenVertex, shaders::kPostPrelude + s.passes[static_cast<size_t>(pass)].fragment,
                           s.name + " pass " + std::to_string(pass), err);
    if (!p) {
      Report("renderer: " + err);
      p = copyProgram;  // keep showing the picture
    }
    return p;
  }

  // What a post-effect program declares, looked up once per program. Kept by
  // program (not by shader) since shaders outlive a renderer in one context.
  const std::vector<PostUniform>& UniformsOf(GLuint p) {
    auto it = postUniforms.find(p);
    if (it != postUniforms.end()) return it->second;
    std::vector<PostUniform> list;
    GLint n = 0;
    glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &n);
    for (GLint i = 0; i < n; ++i) {
      char name[256];
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(p, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
      std::string nm = name;
      if (nm.find('[') != std::string::npos) continue;
      list.push_back({glGetUniformLocation(p, name), type, Shader::PropertyToID(nm), nm});
    }
    return postUniforms[p] = std::move(list);
  }

  static bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
  }

  void SetPostUniforms(GLuint program, Texture* src, Material* m) {
    const Material& globals = GlobalShaderValues();
    int unit = 1;
    auto texelSize = [](Texture* t) {
      float w = t ? static_cast<float>(std::max(1, t->width())) : 1.0f, h = t ? static_cast<float>(std::max(1, t->height())) : 1.0f;
      return Vec4(1.0f / w, 1.0f / h, w, h);
    };
    auto findTexture = [&](int id) -> Texture* {
      if (m)
        if (Texture* t = m->GetTexture(id)) return t;
      return Shader::GetGlobalTexture(id);
    };
    for (auto& u : UniformsOf(program)) {
      if (u.name == "_MainTex") {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, src ? gl::TextureName(*src) : gl::TextureName(*Texture::blackTexture()));
        glUniform1i(u.location, 0);
        continue;
      }
      if (u.name == "_MainTex_TexelSize") {
        Vec4 t = texelSize(src);
        glUniform4fv(u.location, 1, &t.x);
        continue;
      }
      switch (u.type) {
        case GL_SAMPLER_2D: {
          Texture* t = findTexture(u.property);
          if (!t) t = Texture::whiteTexture();
          glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
          glBindTexture(GL_TEXTURE_2D, gl::TextureName(*t));
          glUniform1i(u.location, unit++);
          break;
        }
        case GL_FLOAT: {
          float v = 0;
          if (m && m->HasFloat(u.property)) v = m->GetFloat(u.property);
          else if (globals.HasFloat(u.property)) v = globals.GetFloat(u.property);
          else if (u.name == "_Time") v = static_cast<float>(Time::time());
          glUniform1f(u.location, v);
          break;
        }
        case GL_FLOAT_VEC4: {
          Vec4 v(0);
          if (EndsWith(u.name, "_TexelSize")) {
            v = texelSize(findTexture(Shader::PropertyToID(u.name.substr(0, u.name.size() - 10))));
          } else if (EndsWith(u.name, "_ST")) {
            int tid = Shader::PropertyToID(u.name.substr(0, u.name.size() - 3));
            const Material::TextureSlot* s = m ? m->FindTexture(tid) : nullptr;
            v = s ? Vec4(s->scale, s->offset) : Vec4(1, 1, 0, 0);
          } else if (u.name == "_ScreenParams") {
            float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
            v = Vec4(w, h, 1 + 1 / w, 1 + 1 / h);
          } else if (m && m->HasColor(u.property)) {
            v = V4(m->GetColor(u.property));
          } else if (m && m->vectors().count(u.property)) {
            v = m->vectors().at(u.property);
          } else if (globals.HasColor(u.property)) {
            v = V4(globals.GetColor(u.property));
          } else if (globals.vectors().count(u.property)) {
            v = globals.vectors().at(u.property);
          }
          glUniform4fv(u.location, 1, &v.x);
          break;
        }
        case GL_FLOAT_MAT4: {
          Mat4 v(1.0f);
          if (m && m->matrices().count(u.property)) v = m->matrices().at(u.property);
          else if (globals.matrices().count(u.property)) v = globals.matrices().at(u.property);
          glUniformMatrix4fv(u.location, 1, GL_FALSE, &v[0][0]);
          break;
        }
        default:
          break;
      }
    }
    glActiveTexture(GL_TEXTURE0);
  }

  void Blit(Texture* src, RenderTexture* dst, Material* m, int pass, Vec4 vp) {
    GLuint fbo = currentFbo;
    int w = currentW, h = currentH;
    if (dst) {
      if (!dst->framebuffer) return;
      fbo = dst->framebuffer;
      w = dst->width();
      h = dst->height();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(static_cast<GLint>(vp.x * static_cast<float>(w)), static_cast<GLint>(vp.y * static_cast<float>(h)),
               static_cast<GLsizei>(vp.z * static_cast<float>(w)), static_cast<GLsizei>(vp.w * static_cast<float>(h)));
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    const Shader* shader = m && m->shader() ? m->shader().get() : copyShader.get();
    if (shader->builtIn) {
      Report("Graphics.Blit: material '" + (m ? m->name : std::string()) + "' has the scene shader \"" + shader->name +
             "\", not a post-effect shader; copying instead");
      shader = copyShader.get();
      m = nullptr;
    }
    if (pass < 0 || pass >= shader->passCount()) {
      Report("Graphics.Blit: shader \"" + shader->name + "\" has no pass " + std::to_string(pass) + "; copying instead");
      shader = copyShader.get();
      pass = 0;
    }
    GLuint p = PostProgram(*shader, pass);
    if (!p) p = copyProgram;
    glUseProgram(p);
    SetPostUniforms(p, src, m);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
  }

  // ------------------------------------------------------------ the scene

  struct DrawItem {
    MeshRenderer* renderer;
    GpuMesh* mesh;
    Material* material;
    Mat4 model;
    float distance;
    float nearDistance;  // to the bounding sphere: big ground pieces count as near
    bool unlit;
  };

  bool IsUnlitShader(const Material* m) const {
    const std::string& n = m->shaderName();
    return n != "Standard";
  }

  // The material to draw with: the renderer's, a default, or the error one.
  Material* Resolve(Material* m, const std::string& where) {
    if (!m) return Material::defaultMaterial().get();
    if (!m->shader()) return Material::defaultMaterial().get();
    if (!m->shader()->builtIn) {
      Report(where + ": material '" + m->name + "' uses the post-effect shader \"" + m->shader()->name +
             "\"; showing the error material");
      return Material::errorMaterial().get();
    }
    return m;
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

  void SetMaterialUniforms(Material* m, bool unlit) {
    const Material::TextureSlot* slot = m->FindTexture(Material::kMainTex);
    Texture* tex = slot ? slot->get() : nullptr;
    BindTexture(0, tex);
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
  }

  static bool HasMainTexture(const Material* m) {
    const Material::TextureSlot* slot = m->FindTexture(Material::kMainTex);
    return slot && slot->get();
  }

  // The lit program for a material this frame; switches to it if need be.
  // Returns true when it switched (its material uniforms are then stale).
  bool UseLitFor(const Material* m) {
    const LitShader& s = vertexLighting ? vertexLit[HasMainTexture(m) ? 1 : 0] : pixelLit;
    if (s.program == litInUse) return false;
    litInUse = s.program;
    lit = &s.u;
    glUseProgram(s.program);
    return true;
  }

  void DrawMeshes(std::vector<DrawItem>& items, bool transparent) {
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
      if (it.material != current) {
        current = it.material;
        SetMaterialUniforms(current, it.unlit);
        if (transparent) {
          glBlendFunc(GL_SRC_ALPHA, current->renderQueue == RenderQueue::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        }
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
      if (!transparent && stats->meshesDrawn == kEarlyFlushDraws) glFlush();
    }
    glBindVertexArray(0);
  }

  RenderStats* stats = nullptr;

  float lodBias = 0;  // coarse meshes below this radius per metre of distance; 0 never

  void CollectMeshes(const Frustum* frustum, Vec3 camPos, std::vector<DrawItem>& opaque, std::vector<DrawItem>& transparent,
                     bool shadowCastersOnly) {
    for (MeshRenderer* r : MeshRenderer::enabledRenderers()) {
      if (shadowCastersOnly && !r->castShadows) continue;
      GpuMesh* g = MeshFor(r);
      if (!g || g->count == 0) continue;
      const Mat4& model = r->transform()->localToWorldMatrix();
      Vec3 centre = Vec3(model * Vec4(g->centre, 1));
      float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
      float radius = glm::length(g->halfExtent) * scale;
      if (frustum && !frustum->Sphere(centre, radius)) {
        if (!shadowCastersOnly) ++stats->meshesCulled;
        continue;
      }
      float distance = glm::length(centre - camPos);
      if (lodBias && !r->mesh.empty() && radius < distance * lodBias)
        if (GpuMesh* c = CoarseFor(r, g)) g = c;
      size_t n = std::max<size_t>(1, r->materialCount());
      for (size_t i = 0; i < n; ++i) {
        Material* m = Resolve(r->DrawMaterial(i), "mesh renderer on '" + r->gameObject()->name + "'");
        DrawItem item{r, g, m, model, distance, distance - radius, IsUnlitShader(m)};
        if (shadowCastersOnly) {
          // One depth pass per object, whatever its materials.
          if (m->renderQueue == RenderQueue::Opaque) opaque.push_back(item);
          break;
        }
        if (m->renderQueue == RenderQueue::Opaque) opaque.push_back(item);
        else transparent.push_back(item);
      }
    }
  }

  void RenderShadows(Camera* cam, Light* sun) {
    EnsureShadowMap();
    Vec3 dir = sun->direction();
    Vec3 camPos = cam->transform()->position();
    Vec3 fwd = cam->transform()->forward();
    Vec3 centre = camPos + fwd * (kShadowRange * 0.6f);
    Vec3 up = std::abs(dir.y) > 0.95f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Mat4 view = glm::lookAtLH(Vec3(0), dir, up);
    // Snap the box to whole shadow texels so edges do not crawl as the camera moves.
    Vec3 lc = Vec3(view * Vec4(centre, 1));
    float texel = 2 * kShadowRange / kShadowSize;
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    Mat4 proj = glm::orthoLH_NO(lc.x - kShadowRange, lc.x + kShadowRange, lc.y - kShadowRange, lc.y + kShadowRange,
                                lc.z - 250.0f, lc.z + 250.0f);
    lightViewProj = proj * view;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(shadowProgram);
    std::vector<DrawItem> casters, unused;
    Frustum lightFrustum(lightViewProj);
    CollectMeshes(&lightFrustum, camPos, casters, unused, true);
    for (auto& it : casters) {
      Mat4 mvp = lightViewProj * it.model;
      glUniformMatrix4fv(shadowMVP, 1, GL_FALSE, &mvp[0][0]);
      glBindVertexArray(it.mesh->vao);
      glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
      ++stats->drawCalls;
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    stats->shadowsDrawn = true;
  }

  void DrawSky(const Mat4& viewProj, Vec3 camPos, Light* sun) {
    Material* sky = RenderSettings::skybox.get();
    if (!sky) return;
    glUseProgram(skyProgram);
    Mat4 inv = glm::inverse(viewProj);
    const SkyUniforms& U = skyU;
    glUniformMatrix4fv(U.invViewProj, 1, GL_FALSE, &inv[0][0]);
    glUniform3fv(U.camPos, 1, &camPos.x);
    static const int top = Shader::PropertyToID("_SkyTopColor"), horizon = Shader::PropertyToID("_SkyHorizonColor"),
                     ground = Shader::PropertyToID("_GroundColor"), sunColor = Shader::PropertyToID("_SunColor"),
                     sunSize = Shader::PropertyToID("_SunSize"), sharp = Shader::PropertyToID("_HorizonSharpness"),
                     exposure = Shader::PropertyToID("_Exposure"), sunDirId = Shader::PropertyToID("_SunDirection");
    auto col = [&](int id, Color fallback) { return V3(sky->HasColor(id) ? sky->GetColor(id) : fallback); };
    Vec3 t = col(top, Color(0.22f, 0.45f, 0.85f)), h = col(horizon, Color(0.75f, 0.85f, 0.95f)),
         g = col(ground, Color(0.35f, 0.33f, 0.3f)), s = col(sunColor, Color(1, 0.95f, 0.8f));
    glUniform3fv(U.top, 1, &t.x);
    glUniform3fv(U.horizon, 1, &h.x);
    glUniform3fv(U.ground, 1, &g.x);
    glUniform3fv(U.sunColor, 1, &s.x);
    Vec3 toSun = sun ? -sun->direction() : Vec3(sky->GetVector("_SunDirection"));
    if (!sun && !sky->vectors().count(sunDirId)) toSun = Vec3(0, -1, 0);  // no sun: below the horizon
    toSun = math::Normalize(toSun);
    glUniform3fv(U.sunDir, 1, &toSun.x);
    // The disc's edge runs from 85% of its angular radius to all of it; the
    // shader compares cosines, so the outer one must stay strictly below.
    float size = std::clamp(sky->GetFloat(sunSize, 0.035f), 0.0f, 3.1f);
    float outer = std::cos(size), inner = std::cos(size * 0.85f);
    glUniform2f(U.sunCos, outer, std::max(inner, outer + 1e-6f));
    glUniform1f(U.sharpness, sky->GetFloat(sharp, 0.5f));
    glUniform1f(U.exposure, sky->GetFloat(exposure, 1.0f));
    Vec4 fc = V4(RenderSettings::fogColor);
    glUniform4fv(U.fogColor, 1, &fc.x);
    glUniform1f(U.fogOn, RenderSettings::fog ? 1.0f : 0.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    ++stats->drawCalls;
  }

  void FlushDynamic(Texture* tex, Color tint, bool additive) {
    if (dyn.empty()) return;
    glBindVertexArray(dynVao);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
    size_t bytes = dyn.size() * sizeof(DynVertex);
    if (bytes > dynCapacity) {
      dynCapacity = std::max(bytes, dynCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), dyn.data());
    BindTexture(0, tex);
    Vec4 t = V4(tint);
    glUniform4fv(bbTint, 1, &t.x);
    glUniform1f(bbAdditive, additive ? 1.0f : 0.0f);
    glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(dyn.size()));
    glBindVertexArray(0);
    ++stats->drawCalls;
    dyn.clear();
  }

  void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec4 uv /* u0 v0 u1 v1 */, Vec4 col) {
    // a: uv (u0, v1), b: (u1, v1), c: (u1, v0), d: (u0, v0)
    DynVertex va{a, {uv.x, uv.w}, col}, vb{b, {uv.z, uv.w}, col}, vc{c, {uv.z, uv.y}, col}, vd{d, {uv.x, uv.y}, col};
    dyn.insert(dyn.end(), {va, vb, vc, va, vc, vd});
  }

  void DrawBillboards(const Mat4& viewProj, Vec3 camPos, Quat camRot, const Frustum& frustum) {
    glUseProgram(billboardProgram);
    glUniformMatrix4fv(bbViewProj, 1, GL_FALSE, &viewProj[0][0]);
    glUniform1i(bbMainTex, 0);
    SetFogUniforms(bbFogColor, bbFogParams, bbFogOn, bbCamPos, camPos);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);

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
    std::vector<SpriteRenderer*> sprites = SpriteRenderer::enabledSprites();
    std::stable_sort(sprites.begin(), sprites.end(), [&](SpriteRenderer* a, SpriteRenderer* b) {
      if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
      return glm::length(a->transform()->position() - camPos) > glm::length(b->transform()->position() - camPos);
    });
    for (SpriteRenderer* s : sprites) {
      if (!s->sprite || !s->sprite->texture) continue;
      const Mat4& m = s->transform()->localToWorldMatrix();
      Vec2 size = s->sprite->size();
      float x0 = -s->sprite->pivot.x * size.x, x1 = x0 + size.x;
      float y0 = -s->sprite->pivot.y * size.y, y1 = y0 + size.y;
      if (s->flipX) std::swap(x0, x1);
      if (s->flipY) std::swap(y0, y1);
      auto P = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0, 1)); };
      Quad(P(x0, y0), P(x1, y0), P(x1, y1), P(x0, y1), s->sprite->uvRect(), V4(s->color));
      FlushDynamic(s->sprite->texture.get(), Color::White(), false);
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
        Vec3 side = glm::cross(b - a, camPos - a);
        float len = glm::length(side);
        if (len < 1e-6f) continue;
        side *= (l->width * 0.5f) / len;
        Quad(a - side, b - side, b + side, a + side, Vec4(0, 0, 1, 1), col);
      }
      FlushDynamic(tex, tint, additive);
    }

    // Particles: systems far to near; inside an alpha-blended system, too.
    Vec3 right = camRot * Vec3(1, 0, 0), up = camRot * Vec3(0, 1, 0), fwd = camRot * Vec3(0, 0, 1);
    std::vector<ParticleSystem*> systems = ParticleSystem::enabledSystems();
    std::sort(systems.begin(), systems.end(), [&](ParticleSystem* a, ParticleSystem* b) {
      return glm::length(a->transform()->position() - camPos) > glm::length(b->transform()->position() - camPos);
    });
    std::vector<const Particle*> order;
    for (ParticleSystem* ps : systems) {
      if (ps->particles().empty()) continue;
      Color tint;
      bool additive;
      Texture* tex = materialLook(ps->material.get(), particleTexture.get(), tint, additive);
      order.clear();
      for (const Particle& p : ps->particles())
        if (frustum.Sphere(p.position, p.size)) order.push_back(&p);
      if (!additive)
        std::sort(order.begin(), order.end(), [&](const Particle* a, const Particle* b) {
          return glm::dot(a->position - camPos, fwd) > glm::dot(b->position - camPos, fwd);
        });
      for (const Particle* p : order) {
        Vec3 r = right * (p->size * 0.5f), u = up * (p->size * 0.5f);
        Quad(p->position - r - u, p->position + r - u, p->position + r + u, p->position - r + u, Vec4(0, 0, 1, 1),
             V4(p->color));
      }
      stats->particlesDrawn += static_cast<int>(order.size());
      FlushDynamic(tex, tint, additive);
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }

  void RenderCamera(Camera* cam, Light* sun, bool shadowsOn) {
    ++stats->cameras;
    Mat4 view = cam->worldToCameraMatrix();
    Mat4 proj = cam->projectionMatrix();
    Mat4 viewProj = proj * view;
    Vec3 camPos = cam->transform()->position();
    Quat camRot = cam->transform()->rotation();
    Frustum frustum(viewProj);

    shadowsThisCamera = shadowsOn;
    if (shadowsOn) RenderShadows(cam, sun);

    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
    currentFbo = targetFbo;
    currentW = sceneW;
    currentH = sceneH;
    GLint vx = static_cast<GLint>(cam->rect.x * static_cast<float>(sceneW)),
          vy = static_cast<GLint>(cam->rect.y * static_cast<float>(sceneH));
    GLsizei vw = static_cast<GLsizei>(cam->rect.z * static_cast<float>(sceneW)),
            vh = static_cast<GLsizei>(cam->rect.w * static_cast<float>(sceneH));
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

    std::vector<DrawItem> opaque, transparent;
    CollectMeshes(&frustum, camPos, opaque, transparent, false);
    // Near to far: the rasteriser skips what the depth test hides, which on
    // a software rasteriser is most of the cost of a big scene.
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) { return a.nearDistance < b.nearDistance; });
    std::sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });

    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowsOn ? shadowTex : dummyShadowTex);
    glActiveTexture(GL_TEXTURE0);
    Vec3 lightDir = sun ? sun->direction() : Vec3(0, -1, 0);
    Vec3 lightColor = sun ? V3(sun->color) * sun->intensity : Vec3(0);
    Vec3 ambSky = V3(RenderSettings::ambientLight), ambGround = V3(RenderSettings::ambientGroundColor);
    // The camera's values go to every lit program this frame may use.
    auto cameraUniforms = [&](const LitShader& s) {
      if (!s.program) return;
      const LitUniforms& u = s.u;
      glUseProgram(s.program);
      glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &viewProj[0][0]);
      glUniformMatrix4fv(u.lightViewProj, 1, GL_FALSE, &lightViewProj[0][0]);
      glUniform1i(u.mainTex, 0);
      glUniform1i(u.shadowMap, 1);
      glUniform1f(u.shadowOn, shadowsOn ? 1.0f : 0.0f);
      glUniform1f(u.shadowStrength, sun ? std::clamp(sun->shadowStrength, 0.0f, 1.0f) : 0.0f);
      glUniform1f(u.shadowTexel, 1.0f / kShadowSize);
      glUniform3fv(u.lightDir, 1, &lightDir.x);
      glUniform3fv(u.lightColor, 1, &lightColor.x);
      glUniform3fv(u.ambientSky, 1, &ambSky.x);
      glUniform3fv(u.ambientGround, 1, &ambGround.x);
      SetFogUniforms(u.fogColor, u.fogParams, u.fogOn, u.camPos, camPos);
    };
    if (vertexLighting) {
      cameraUniforms(vertexLit[0]);
      cameraUniforms(vertexLit[1]);
    } else {
      cameraUniforms(pixelLit);
    }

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
    if (cam->clearColor && cam->clearSkybox) DrawSky(viewProj, camPos, sun);
    if (!transparent.empty()) {
      glEnable(GL_BLEND);
      glDepthMask(GL_FALSE);
      DrawMeshes(transparent, true);
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
    }
    DrawBillboards(viewProj, camPos, camRot, frustum);
    glDisable(GL_SCISSOR_TEST);

    RunPostEffects(cam, vx, vy, vw, vh);
  }

  void RunPostEffects(Camera* cam, GLint vx, GLint vy, GLsizei vw, GLsizei vh) {
    std::vector<PostEffect*> effects;
    for (auto& c : cam->gameObject()->components())
      if (auto* e = dynamic_cast<PostEffect*>(c.get()); e && e->isActiveAndEnabled()) effects.push_back(e);
    if (effects.empty()) return;
    // Resolve the scene into an image the effects can read.
    RenderTexture* src = RenderTexture::GetTemporary(sceneW, sceneH);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, targetFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, src->framebuffer);
    glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, sceneW, sceneH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    for (PostEffect* e : effects) {
      RenderTexture* dst = RenderTexture::GetTemporary(sceneW, sceneH);
      currentFbo = dst->framebuffer;
      currentW = dst->width();
      currentH = dst->height();
      e->OnRenderImage(src, dst);
      RenderTexture::ReleaseTemporary(src);
      src = dst;
    }
    // Back into the scene image, inside the camera's rectangle, so later
    // cameras draw over the finished picture.
    currentFbo = targetFbo;
    currentW = sceneW;
    currentH = sceneH;
    Vec4 vp(static_cast<float>(vx) / static_cast<float>(sceneW), static_cast<float>(vy) / static_cast<float>(sceneH),
            static_cast<float>(vw) / static_cast<float>(sceneW), static_cast<float>(vh) / static_cast<float>(sceneH));
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    Blit(src, nullptr, nullptr, 0, Vec4(0, 0, 1, 1));
    glDisable(GL_SCISSOR_TEST);
    (void)vp;
    RenderTexture::ReleaseTemporary(src);
  }
};

namespace {
RenderService::Impl* g_active = nullptr;
void BlitThunk(Texture* src, RenderTexture* dst, Material* m, int pass, Vec4 vp) {
  if (g_active) g_active->Blit(src, dst, m, pass, vp);
}
}  // namespace

RenderService::RenderService(Window& window) : window_(window), impl_(std::make_unique<Impl>(window)) {
  impl_->Init();
  g_active = impl_.get();
  gl::SetBlitter(BlitThunk);
}

RenderService::~RenderService() {
  if (g_active == impl_.get()) {
    g_active = nullptr;
    gl::SetBlitter(nullptr);
  }
  if (gl::ContextId()) impl_->Destroy();
}

const std::string& RenderService::lastError() const { return impl_->lastError; }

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
  window_.BindFrame();
  int w = window_.framebufferWidth(), h = window_.framebufferHeight();
  I.EnsureScene(w, h, QualitySettings::antiAliasing(), window_.frameFramebuffer());
  stats_.samples = I.sceneSamples;
  // LOW lights per vertex; the programs must all have built, else every
  // level falls back on the per-pixel one.
  I.vertexLighting = QualitySettings::GetQualityLevel() == 0 && I.vertexLit[0].program && I.vertexLit[1].program;
  I.lodBias = I.vertexLighting ? kLowLodBias : 0.0f;

  Light* sun = Light::sun();
  bool shadows = QualitySettings::CurrentLevel().shadows && sun && sun->shadows && I.shadowProgram;

  glBindFramebuffer(GL_FRAMEBUFFER, I.targetFbo);
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (Underlay()) {
    Underlay()(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, I.targetFbo);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  if (I.litProgram && I.billboardProgram && I.skyProgram)
    for (Camera* cam : Camera::allCameras()) I.RenderCamera(cam, sun, shadows);

  // Resolve into the window's frame (unless the cameras drew there) and leave
  // that bound for the UI.
  if (I.targetFbo != window_.frameFramebuffer()) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, I.targetFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window_.frameFramebuffer());
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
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
  I.currentFbo = window_.frameFramebuffer();
  I.currentW = w;
  I.currentH = h;
}

void RenderService::EndFrame() { RenderTexture::CollectUnused(); }

void RenderService::OnComponentDestroyed(Component* c) {
  if (auto* r = dynamic_cast<MeshRenderer*>(c)) {
    ObjectId id = r->id();
    uint64_t key = (static_cast<uint64_t>(id.slot) << 32) | id.generation;
    auto it = impl_->providedMeshes.find(key);
    if (it != impl_->providedMeshes.end()) {
      Impl::FreeMesh(it->second);
      impl_->providedMeshes.erase(it);
    }
  }
}

}  // namespace sky
