/*
 * Keeps the OpenGL copies of meshes and turns the enabled renderers into draw lists. Collect asks
 * MeshFor for a renderer's mesh, culls it by a bounding sphere, may swap in a coarser one from
 * CoarseFor, and passes its materials through Resolve. Uploads happen lazily inside those lookups,
 * so collecting needs a current GL context, as do Forget and Destroy, which delete GL objects. The
 * lookups return pointers into the cache's own storage, so draw items must not outlive a Forget or
 * Destroy that frees their mesh.
 */
#include "platform/render/mesh_cache.h"

#include <algorithm>
#include <cstring>

#include "platform/core/game_object.h"
#include "platform/math/primitives.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_service.h"

namespace sky {

namespace {
uint64_t KeyOf(MeshRenderer* r) {
  return r->id().Packed();
}
}  // namespace

// GL names of 0 were never created and are skipped. Resetting the struct makes a second call
// harmless and lets a zero `vao` mean "not uploaded".
void MeshCache::FreeMesh(GpuMesh& m) {
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.ibo) glDeleteBuffers(1, &m.ibo);
  m = GpuMesh{};
}

void MeshCache::Destroy() {
  for (auto& [k, m] : primitives_) FreeMesh(m);
  for (auto& [k, m] : provided_) FreeMesh(m);
  // Entries can be null: CoarseFor stores one for a primitive without a coarse version.
  for (auto& [k, c] : coarse_)
    if (c) FreeMesh(c->gpu);
  primitives_.clear();
  provided_.clear();
  coarse_.clear();
}

// Touches provided meshes alone, since a named mesh may still be in use by other renderers.
void MeshCache::Forget(MeshRenderer* r) {
  auto it = provided_.find(KeyOf(r));
  if (it == provided_.end()) return;
  FreeMesh(it->second);
  provided_.erase(it);
}

// Fills `g` from `d`, reusing existing GL names, so a changed mesh replaces its buffer contents
// while pointers to `g` stay good.
void MeshCache::Upload(GpuMesh& g, const MeshData& d) {
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  // 36 bytes a vertex: position, normal, uv as floats, then the tint as four
  // normalised bytes (white for meshes that carry none).
  constexpr size_t kStride = 36;
  std::vector<uint8_t> v(d.positions.size() * kStride);
  for (size_t i = 0; i < d.positions.size(); ++i) {
    // Attribute arrays may be shorter than the positions: missing normals point up and missing uvs
    // are zero.
    Vec3 n = i < d.normals.size() ? d.normals[i] : Vec3(0, 1, 0);
    Vec2 t = i < d.uvs.size() ? d.uvs[i] : Vec2(0);
    float f[8] = {d.positions[i].x, d.positions[i].y, d.positions[i].z, n.x, n.y, n.z, t.x, t.y};
    std::memcpy(&v[i * kStride], f, sizeof f);
    Vec4 c = i < d.colors.size() ? glm::clamp(d.colors[i], Vec4(0), Vec4(1)) : Vec4(1);
    // The colour sits at byte 32, after eight floats. Adding 0.5 rounds to nearest, so 0.5 becomes
    // 128, and the clamp above keeps the cast within a byte.
    for (int k = 0; k < 4; ++k) v[i * kStride + 32 + static_cast<size_t>(k)] = static_cast<uint8_t>(c[k] * 255.0f + 0.5f);
  }
  // Indices that point past the vertices would read garbage: drop those triangles.
  std::vector<uint32_t> idx;
  idx.reserve(d.indices.size());
  for (size_t t = 0; t + 2 < d.indices.size(); t += 3)
    if (d.indices[t] < d.positions.size() && d.indices[t + 1] < d.positions.size() && d.indices[t + 2] < d.positions.size())
      idx.insert(idx.end(), {d.indices[t], d.indices[t + 1], d.indices[t + 2]});
  // The vertex array must be bound first, because it records the index buffer binding and the
  // attribute layout set below.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size()), v.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(24));
  glEnableVertexAttribArray(3);
  // GL_TRUE makes the shader see the bytes 0..255 as 0..1.
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride, reinterpret_cast<void*>(32));
  // Unbinding keeps later index buffer bindings from altering this vertex array.
  glBindVertexArray(0);
  // Counts the indices that survived the filter; at zero, Collect skips the mesh.
  g.count = static_cast<GLsizei>(idx.size());
  Vec3 lo = d.BoundsMin(), hi = d.BoundsMax();
  // Centre and half extent give Collect its bounding sphere: corners (0,0,0) and (2,4,6) yield
  // (1,2,3) for both.
  g.centre = (lo + hi) * 0.5f;
  g.halfExtent = (hi - lo) * 0.5f;
  g.vertices = d.positions.size();
}

GpuMesh* MeshCache::MeshFor(MeshRenderer* r) {
  const MeshData* d = r->ResolveMesh();
  if (!d) {
    // A renderer with no mesh name and no provider is not reported.
    if (!r->mesh.empty()) log_.Report("mesh renderer on '" + r->gameObject()->name + "': unknown mesh \"" + r->mesh + "\"");
    return nullptr;
  }
  if (d->empty()) return nullptr;
  if (!r->mesh.empty()) {
    // Named meshes, files included, are keyed by the address of their data and uploaded once;
    // later edits to that data don't reach the GPU while the entry exists.
    GpuMesh& g = primitives_[d];
    if (!g.vao) Upload(g, *d);
    return &g;
  }
  GpuMesh& g = provided_[KeyOf(r)];
  uint64_t rev = r->meshRevision();
  // Uploads on first use, when the provider's revision moves, or when the vertex count differs
  // even though the revision did not.
  if (!g.vao || g.revision != rev || g.vertices != d->positions.size()) {
    Upload(g, *d);
    g.revision = rev;
  }
  return &g;
}

GpuMesh* MeshCache::CoarseFor(MeshRenderer* r, const GpuMesh* full) {
  const MeshData* d = primitives::Find(r->mesh);
  if (!d) return nullptr;
  auto it = coarse_.find(d);
  if (it == coarse_.end()) {
    std::unique_ptr<Coarse> c;
    // The same shapes as primitives::Find makes, at half the segments.
    if (r->mesh == "sphere") c = std::make_unique<Coarse>(Coarse{primitives::Sphere(0.5f, 12, 8), {}});
    else if (r->mesh == "cylinder") c = std::make_unique<Coarse>(Coarse{primitives::Cylinder(0.5f, 2.0f, 12), {}});
    else if (r->mesh == "capsule") c = std::make_unique<Coarse>(Coarse{primitives::Capsule(0.5f, 2.0f, 12, 4), {}});
    if (c) Upload(c->gpu, c->data);
    // A null result is stored too, so shapes without a coarse version are not tried again.
    it = coarse_.emplace(d, std::move(c)).first;
  }
  if (!it->second || it->second->gpu.count == 0 || it->second->gpu.count >= full->count) return nullptr;
  return &it->second->gpu;
}

// Post-effect shaders can't draw a mesh, so a material using one is reported and replaced; a
// missing material or shader quietly gets the default.
Material* MeshCache::Resolve(Material* m, MeshRenderer* r) {
  if (!m) return Material::defaultMaterial().get();
  if (!m->shader()) return Material::defaultMaterial().get();
  if (!m->shader()->builtIn) {
    log_.Report("mesh renderer on '" + r->gameObject()->name + "': material '" + m->name + "' uses the post-effect shader \"" + m->shader()->name +
                "\"; showing the error material");
    return Material::errorMaterial().get();
  }
  return m;
}

void MeshCache::Collect(const Frustum* frustum, Vec3 camPos, float lodBias, bool castersOnly,
                        std::vector<DrawItem>& opaque, std::vector<DrawItem>& transparent, RenderStats& stats,
                        bool far) {
  for (MeshRenderer* r : MeshRenderer::enabledRenderers()) {
    // One call yields either the far renderers or the others, so drawing both takes two calls.
    if (r->far != far) continue;
    if (castersOnly && !r->castShadows) continue;
    GpuMesh* g = MeshFor(r);
    if (!g || g->count == 0) continue;
    const Mat4& model = r->transform()->localToWorldMatrix();
    Vec3 centre = Vec3(model * Vec4(g->centre, 1));
    // The longest axis scale keeps the sphere around the mesh under uneven scaling: half extent
    // (0.5, 0.5, 0.5) has length 0.866, and scale (1, 3, 2) makes the radius about 2.6.
    float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    float radius = glm::length(g->halfExtent) * scale;
    if (frustum && !frustum->Sphere(centre, radius)) {
      if (!castersOnly) ++stats.meshesCulled;
      continue;
    }
    float distance = glm::length(centre - camPos);
    // With a bias of 0.02, a sphere of radius 0.5 goes coarse beyond 25 units. Culling has already
    // used the full mesh's bounds.
    if (lodBias && !r->mesh.empty() && radius < distance * lodBias)
      if (GpuMesh* c = CoarseFor(r, g)) g = c;
    // At least one pass, so a renderer without materials still draws: DrawMaterial(0) gives null
    // and Resolve supplies the default.
    size_t n = std::max<size_t>(1, r->materialCount());
    for (size_t i = 0; i < n; ++i) {
      Material* m = Resolve(r->DrawMaterial(i), r);
      // `distance - radius` is the near side of the bounding sphere, negative when the camera is
      // inside it.
      DrawItem item{r, g, m, model, distance, distance - radius, m->shaderName() != "Standard"};
      // The first material alone decides: if it isn't opaque, the object casts no shadow.
      if (castersOnly) {
        // One depth pass per object, whatever its materials.
        if (m->renderQueue == RenderQueue::Opaque) opaque.push_back(item);
        break;
      }
      if (m->renderQueue == RenderQueue::Opaque) opaque.push_back(item);
      else transparent.push_back(item);
    }
  }
}

}  // namespace sky
