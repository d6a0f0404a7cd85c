// Meshes from files: glTF 2.0 (binary .glb or text .gltf with its buffers),
// as a designer exports them from a modelling tool. A mesh renderer whose
// "mesh" names a file ("meshes/car_0.glb") draws it.
//
// Axes: glTF's (right-handed, y up, a model's front towards +z), mirrored
// into our left-handed world, so a model exported facing +z faces +z here.
// Every triangle primitive of every mesh the default scene's nodes reach is
// merged into one MeshData in the file's own units, node transforms applied.
// Positions, normals (made flat-ish by RecalculateNormals when missing) and
// the first texture coordinates and the first vertex colours (baked ambient
// occlusion, multiplied into the lit colour) are read; the file's materials
// are not: the renderer's material holds the look. Load errors name the file.
#pragma once

#include <memory>
#include <string>

#include "platform/core/assets.h"
#include "platform/math/mesh_data.h"

namespace sky {

class MeshAsset final : public Asset {
 public:
  MeshData data;
  // Reads a .glb or .gltf file; null with `error` naming the file and the fault.
  static std::shared_ptr<MeshAsset> LoadFile(const std::string& file, std::string& error);
  // True for content names that are mesh files rather than built-in shapes.
  static bool IsMeshFile(const std::string& name);
};

}  // namespace sky
