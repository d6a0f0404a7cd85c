// One stretch of the trackside props (see trackside_props.h): the merged
// mesh of the props in one cell of the course, which the mesh renderer on
// the same object draws. Cells keep the props culled by the camera's view
// and view distance like any other mesh, instead of the whole course's
// props drawn every frame.
#pragma once

#include "platform/core/component.h"
#include "platform/math/mesh_data.h"

class TracksideChunk : public sky::Component, public sky::MeshProvider {
  SKY_COMPONENT(TracksideChunk, sky::Component)
 public:
  sky::MeshData mesh;  // in this object's space
  const sky::MeshData& ProvidedMesh() const override { return mesh; }
  uint64_t MeshRevision() const override { return 1; }
};
