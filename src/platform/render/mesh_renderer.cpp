/*
 * Holds what a renderer draws, its mesh and material slots, and answers MeshCache's questions
 * about them. Enabling and disabling a renderer adds it to or removes it from the shared registry
 * that MeshCache::Collect walks. Shared materials live in `materials_`, or in `material_` when
 * that list is empty; private copies sit in `instances_`, with `instanceOf_` recording the source
 * of each so that a stale copy is noticed.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/core/codecs.h"
#include "platform/math/primitives.h"
#include "platform/render/mesh_asset.h"
#include "platform/render/registry.h"

namespace sky {
namespace {
// A function-local static is built on first use, so it doesn't depend on the initialisation order
// of other files.
detail::Registry<MeshRenderer>& Renderers() {
  static detail::Registry<MeshRenderer> r;
  return r;
}
}  // namespace

SKY_REGISTER(MeshRenderer) {
  t.Field("mesh", &MeshRenderer::mesh);
  t.Field("material", &MeshRenderer::material_);
  t.Field("materials", &MeshRenderer::materials_);
  t.Field("castShadows", &MeshRenderer::castShadows);
  t.Field("receiveShadows", &MeshRenderer::receiveShadows);
  t.Field("far", &MeshRenderer::far);
}

std::vector<std::shared_ptr<Material>> MeshRenderer::sharedMaterials() const {
  if (!materials_.empty()) return materials_;
  if (material_) return {material_};
  return {};
}

// Must follow the same precedence as sharedMaterials and DrawMaterial, or Collect would ask for
// the wrong slots.
size_t MeshRenderer::materialCount() const { return !materials_.empty() ? materials_.size() : material_ ? 1 : 0; }

Material* MeshRenderer::sharedMaterial() const {
  if (!materials_.empty()) return materials_[0].get();
  return material_.get();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  // The list takes a copy before the next line moves `m` away.
  if (!materials_.empty()) materials_[0] = m;
  material_ = std::move(m);
  // Drops the first slot's private copy so the new material shows; copies in other slots survive.
  if (!instances_.empty()) instances_[0].reset();
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
  materials_ = std::move(m);
  material_ = materials_.empty() ? nullptr : materials_[0];
  // `instanceOf_` may keep old entries, which do no harm because a copy is tested for null before
  // its source is compared.
  instances_.clear();
}

Material* MeshRenderer::material() {
  auto v = materials();
  return v.empty() ? nullptr : v[0];
}

std::vector<Material*> MeshRenderer::materials() {
  auto shared = sharedMaterials();
  if (shared.empty()) {
    // Asking for a material of a renderer with none gives it one of its own,
    // so that a colour script on a bare object still shows its colour.
    material_ = Material::defaultMaterial();
    shared = {material_};
  }
  instances_.resize(shared.size());
  instanceOf_.resize(shared.size(), nullptr);
  std::vector<Material*> out;
  for (size_t i = 0; i < shared.size(); ++i) {
    // Clones on first use or after the slot's shared material was swapped. Replacing a copy can
    // invalidate raw pointers returned earlier.
    if (!instances_[i] || instanceOf_[i] != shared[i].get()) {
      instances_[i] = (shared[i] ? shared[i] : Material::defaultMaterial())->Clone();
      instanceOf_[i] = shared[i].get();
    }
    out.push_back(instances_[i].get());
  }
  return out;
}

// Makes no copies, unlike materials(), so drawing leaves renderers on their shared materials. A
// private copy is used just while its source still fills the slot.
Material* MeshRenderer::DrawMaterial(size_t i) const {
  if (!materials_.empty()) {
    if (i >= materials_.size()) return nullptr;
    if (i < instances_.size() && instances_[i] && instanceOf_[i] == materials_[i].get()) return instances_[i].get();
    return materials_[i].get();
  }
  if (i != 0) return nullptr;
  if (!instances_.empty() && instances_[0] && instanceOf_[0] == material_.get()) return instances_[0].get();
  return material_.get();
}

const MeshData* MeshRenderer::ResolveMesh() const {
  if (!mesh.empty()) {
    if (!MeshAsset::IsMeshFile(mesh)) return primitives::Find(mesh);
    // Loaded once and kept by the renderer, so the draw never waits on a file.
    if (!fileMesh_ || fileMeshName_ != mesh) {
      // The renderer shares ownership of the asset, which keeps the returned pointer valid until a
      // different mesh name is resolved.
      fileMesh_ = Assets::Load<MeshAsset>(mesh);
      fileMeshName_ = mesh;
    }
    return fileMesh_ ? &fileMesh_->data : nullptr;
  }
  // The renderer itself may be the provider; otherwise the first providing component on the object
  // wins.
  if (auto* p = dynamic_cast<const MeshProvider*>(this)) return &p->ProvidedMesh();
  for (auto& c : gameObject()->components())
    if (auto* p = dynamic_cast<const MeshProvider*>(c.get())) return &p->ProvidedMesh();
  return nullptr;
}

uint64_t MeshRenderer::meshRevision() const {
  // Named meshes report 0, as MeshCache doesn't consult the revision for them.
  if (!mesh.empty()) return 0;
  for (auto& c : gameObject()->components())
    if (auto* p = dynamic_cast<const MeshProvider*>(c.get())) return p->MeshRevision();
  return 0;
}

void MeshRenderer::OnEnable() { Renderers().Add(this); }
void MeshRenderer::OnDisable() { Renderers().Remove(this); }
const std::vector<MeshRenderer*>& MeshRenderer::enabledRenderers() { return Renderers().Live(); }

}  // namespace sky
