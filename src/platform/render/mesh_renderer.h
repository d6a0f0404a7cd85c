// Draws a mesh with one or more materials.
//
// The mesh is a primitive by name ("cube", "sphere", "plane", "cylinder",
// "capsule", "car_body", "wheel"), a glTF file ("meshes/car_0.glb", see
// mesh_asset.h); with no name the renderer draws what a
// MeshProvider component on the same object makes (track pieces do).
//
// Content fields: "mesh", "material" (first material), "materials",
// "castShadows", "receiveShadows", "far".
//
// A `far` renderer is the world far below and around the course (land,
// skyline, clouds): it is drawn behind everything else, out to
// Camera::kFarLayerDistance whatever the camera's far plane, so a short
// view distance on LOW trims the track's surroundings, never the
// silhouette of the world.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/mesh_data.h"
#include "platform/render/material.h"
#include "platform/render/mesh_asset.h"

namespace sky {

class MeshRenderer : public Component {
  SKY_COMPONENT(MeshRenderer, Component)
 public:
  std::string mesh;
  bool castShadows = true;
  bool receiveShadows = true;
  bool far = false;

  // This renderer's own copy of its first material, made on first use:
  // changes show on this object only.
  Material* material();
  // The asset shared with every renderer that uses it.
  Material* sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> m);
  void SetMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }
  // Own copies of every material (made on first use) and the shared ones.
  std::vector<Material*> materials();
  std::vector<std::shared_ptr<Material>> sharedMaterials() const;
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m);

  // What gets drawn: the own copy if one was made, else the shared material
  // (null when the slot is empty: the renderer then uses its default).
  Material* DrawMaterial(size_t i) const;
  size_t materialCount() const;

  // The mesh to draw (a primitive, a provider's mesh, or null).
  const MeshData* ResolveMesh() const;
  uint64_t meshRevision() const;

  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<MeshRenderer*>& enabledRenderers();

 private:
  friend struct MeshRendererAccess;
  // Content: "material" is the only material unless "materials" lists several.
  std::shared_ptr<Material> material_;
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<std::shared_ptr<Material>> instances_;  // own copies by slot
  std::vector<const Material*> instanceOf_;           // the shared material each copy came from
  mutable std::shared_ptr<MeshAsset> fileMesh_;        // the loaded file of `mesh`, if it names one
  mutable std::string fileMeshName_;
};

}  // namespace sky
