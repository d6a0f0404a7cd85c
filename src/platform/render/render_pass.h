// What the renderer's passes share: the GPU copy of a mesh, one draw of a
// mesh with a material, the view frustum, and the log that says each
// message once. Internal to platform/render (sees GL).
#pragma once

#include <set>
#include <string>

#include "platform/math/math.h"
#include "platform/render/gl_internal.h"

namespace sky {

class MeshRenderer;
class Material;
class Texture;

// A mesh uploaded to the GPU: position, normal, uv, 32 bytes a vertex.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  Vec3 centre{0}, halfExtent{0};
  uint64_t revision = 0;
  size_t vertices = 0;
};

// One mesh with one of its materials, where the camera sees it.
struct DrawItem {
  MeshRenderer* renderer;
  GpuMesh* mesh;
  Material* material;
  Mat4 model;
  float distance;
  float nearDistance;  // to the bounding sphere: big ground pieces count as near
  bool unlit;
};

inline Vec4 V4(Color c) { return Vec4(c.r, c.g, c.b, c.a); }
inline Vec3 V3(Color c) { return Vec3(c.r, c.g, c.b); }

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

// Renderer faults go to the log once each; the last one is kept for
// RenderService::lastError.
struct RenderLog {
  std::string lastError;
  std::set<std::string> reported;
  void Report(const std::string& msg);
};

// Builds a program from sources; null (and reported) when it does not build.
GLuint BuildProgram(RenderLog& log, const std::string& vs, const std::string& fs, const std::string& name);
// The shader source with the shared fog functions put in at FOG_FUNCTIONS.
std::string WithFog(const char* src);
// The fog of RenderSettings, for a program that has the fog functions.
void SetFogUniforms(GLint color, GLint params, GLint on, GLint camPos, Vec3 cam);
// Binds the texture (white when null) to a texture unit.
void BindTexture(int unit, Texture* t);

}  // namespace sky
