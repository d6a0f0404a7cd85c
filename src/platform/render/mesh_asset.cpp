/*
 * Turns a glTF file into a single MeshData. LoadFile parses the file with tinygltf, walks the node
 * tree from the scene's roots, and has the Read helpers decode a primitive's attributes and
 * indices by following accessor, buffer view and buffer. The vertices are merged under their
 * node's accumulated matrix, and the axis mirroring runs once at the end over the merged result.
 * The helpers report failure by returning false with the reason in `why`, which LoadFile prefixes
 * with the file name. A static object hands LoadFile to the asset system as the loader for
 * MeshAsset.
 */
#include "platform/render/mesh_asset.h"

#include <tiny_gltf.h>

#include <cstring>
#include <functional>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace sky {
namespace {

// Images are not ours to load here (textures come from the material), so
// tinygltf is told to leave them alone.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
  // True tells tinygltf the image was handled; false would make the whole file fail to load.
  return true;
}

// The floats of an accessor, `comps` per element; false when it is not a
// float accessor of that shape or runs past its buffer.
bool ReadFloats(const tinygltf::Model& m, int index, int comps, std::vector<float>& out, std::string& why) {
  // The comma expression stores the reason in `why` and then returns false; the failure exits
  // below use the same form.
  if (index < 0 || index >= static_cast<int>(m.accessors.size())) return why = "accessor out of range", false;
  const auto& a = m.accessors[static_cast<size_t>(index)];
  // Anything but 2 is taken as a vec3, so callers may pass just 2 or 3 for `comps`.
  int want = comps == 2 ? TINYGLTF_TYPE_VEC2 : TINYGLTF_TYPE_VEC3;
  if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || a.type != want) return why = "accessor is not float", false;
  if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) return why = "no buffer view", false;
  const auto& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
  if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) return why = "no buffer", false;
  const auto& b = m.buffers[static_cast<size_t>(v.buffer)].data;
  // A stride of 0 means the elements are tightly packed, so a vec3 then advances 12 bytes. A
  // non-zero stride comes from interleaved vertices.
  size_t stride = v.byteStride ? v.byteStride : static_cast<size_t>(comps) * 4;
  size_t start = v.byteOffset + a.byteOffset;
  // The last element needs its own bytes but not a full stride: three vec3s at stride 32 from
  // offset 0 need 2 * 32 + 12 = 76 bytes, not 96. The count test comes first because count - 1
  // would wrap around on an empty accessor.
  if (a.count > 0 && start + (a.count - 1) * stride + static_cast<size_t>(comps) * 4 > b.size())
    return why = "accessor runs past its buffer", false;
  out.resize(a.count * static_cast<size_t>(comps));
  // Gathers the possibly interleaved elements into a packed array. memcpy makes no demand on the
  // alignment of the source bytes.
  for (size_t i = 0; i < a.count; ++i) std::memcpy(&out[i * static_cast<size_t>(comps)], &b[start + i * stride], static_cast<size_t>(comps) * 4);
  return true;
}

// COLOR_0 as a modelling tool writes it: vec3 or vec4, float or normalised
// unsigned byte/short. Always four components out, alpha 1 when absent.
bool ReadColors(const tinygltf::Model& m, int index, std::vector<float>& out, std::string& why) {
  if (index < 0 || index >= static_cast<int>(m.accessors.size())) return why = "colour accessor out of range", false;
  const auto& a = m.accessors[static_cast<size_t>(index)];
  // Zero marks an unsupported type, here and in `size`, and both are rejected together below
  // before any arithmetic uses them.
  size_t comps = a.type == TINYGLTF_TYPE_VEC4 ? 4 : a.type == TINYGLTF_TYPE_VEC3 ? 3 : 0;
  size_t size = a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT            ? 4
                : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE  ? 1
                                                                            : 0;
  if (!comps || !size) return why = "colours of an unknown type", false;
  if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) return why = "no buffer view", false;
  const auto& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
  if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) return why = "no buffer", false;
  const auto& b = m.buffers[static_cast<size_t>(v.buffer)].data;
  size_t stride = v.byteStride ? v.byteStride : comps * size;
  size_t start = v.byteOffset + a.byteOffset;
  if (a.count > 0 && start + (a.count - 1) * stride + comps * size > b.size()) return why = "colours run past their buffer", false;
  // Filling with 1 first is what gives vec3 colours their alpha, since the loop below writes just
  // the components that exist.
  out.assign(a.count * 4, 1.0f);
  for (size_t i = 0; i < a.count; ++i)
    for (size_t c = 0; c < comps; ++c) {
      const unsigned char* p = &b[start + i * stride + c * size];
      float x;
      if (size == 4) std::memcpy(&x, p, 4);
      else if (size == 2) {
        uint16_t s;
        std::memcpy(&s, p, 2);
        // Integer colours map their full range onto 0..1: a short of 65535 gives 1.0, and a byte
        // of 51 gives 51 / 255 = 0.2. Float colours pass through unclamped; MeshCache::Upload
        // clamps them.
        x = static_cast<float>(s) / 65535.0f;
      } else x = static_cast<float>(*p) / 255.0f;
      out[i * 4 + c] = x;
    }
  return true;
}

// Widens 8, 16 or 32 bit indices to 32 bits. The values are not compared with the vertex count
// here, because this function doesn't know it; LoadFile does that before merging.
bool ReadIndices(const tinygltf::Model& m, int index, std::vector<uint32_t>& out, std::string& why) {
  if (index < 0 || index >= static_cast<int>(m.accessors.size())) return why = "index accessor out of range", false;
  const auto& a = m.accessors[static_cast<size_t>(index)];
  if (a.type != TINYGLTF_TYPE_SCALAR) return why = "indices are not scalars", false;
  size_t size = a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT     ? 4
                : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE  ? 1
                                                                            : 0;
  if (!size) return why = "indices of an unknown type", false;
  if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) return why = "no buffer view", false;
  const auto& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
  if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) return why = "no buffer", false;
  const auto& b = m.buffers[static_cast<size_t>(v.buffer)].data;
  size_t stride = v.byteStride ? v.byteStride : size;
  size_t start = v.byteOffset + a.byteOffset;
  if (a.count > 0 && start + (a.count - 1) * stride + size > b.size()) return why = "indices run past their buffer", false;
  out.resize(a.count);
  for (size_t i = 0; i < a.count; ++i) {
    const unsigned char* p = &b[start + i * stride];
    uint32_t x = 0;
    if (size == 4) std::memcpy(&x, p, 4);
    else if (size == 2) {
      uint16_t s;
      std::memcpy(&s, p, 2);
      x = s;
    } else x = *p;
    out[i] = x;
  }
  return true;
}

// The node's transform relative to its parent. Absent parts are empty vectors in tinygltf and
// count as identity.
Mat4 NodeMatrix(const tinygltf::Node& n) {
  if (n.matrix.size() == 16) {
    Mat4 m;
    // Both glTF and glm store matrices column by column, so the 16 values copy across in order
    // without a transpose.
    for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(n.matrix[static_cast<size_t>(i)]);
    return m;
  }
  // Builds translation * rotation * scale, so a vertex is scaled first and moved last: with scale
  // 2 and translation x = 5, a point at x = 1 lands at 7. Reordering the steps would scale or
  // rotate the offset too.
  Mat4 m(1.0f);
  if (n.translation.size() == 3)
    m = glm::translate(m, Vec3(static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]), static_cast<float>(n.translation[2])));
  // glTF stores a quaternion as x, y, z, w while this glm constructor takes w first, hence index 3
  // in front.
  if (n.rotation.size() == 4)
    m *= glm::mat4_cast(glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                  static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
  if (n.scale.size() == 3)
    m = glm::scale(m, Vec3(static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2])));
  return m;
}

}  // namespace

// The match is case-sensitive and needs at least one character before the extension, so ".glb"
// alone is not a mesh file. ResolveMesh looks up names that fail this test as primitives.
bool MeshAsset::IsMeshFile(const std::string& name) {
  auto ends = [&](const char* e) {
    size_t n = std::strlen(e);
    return name.size() > n && name.compare(name.size() - n, n, e) == 0;
  };
  return ends(".glb") || ends(".gltf");
}

std::shared_ptr<MeshAsset> MeshAsset::LoadFile(const std::string& file, std::string& error) {
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader(SkipImage, nullptr);
  tinygltf::Model model;
  std::string err, warn;
  // Binary and text files need different tinygltf entry points; any name not ending in ".glb" is
  // parsed as text.
  bool ok = IsMeshFile(file) && file.size() > 4 && file.compare(file.size() - 4, 4, ".glb") == 0
                ? loader.LoadBinaryFromFile(&model, &err, &warn, file)
                : loader.LoadASCIIFromFile(&model, &err, &warn, file);
  if (!ok) {
    error = file + ": not a glTF 2.0 file we can read" + (err.empty() ? "" : " (" + err + ")");
    return nullptr;
  }
  auto mesh = std::make_shared<MeshAsset>();
  std::string why;
  // Appends a node's triangles and then its children's, depth first. It is a std::function because
  // a lambda held in `auto` could not call itself by name. A false return unwinds the whole walk,
  // and the partly filled mesh is dropped.
  std::function<bool(int, const Mat4&, int)> visit = [&](int ni, const Mat4& parent, int depth) {
    // The depth limit ends the recursion when a malformed file makes a node its own descendant.
    // Roots start at depth 0.
    if (ni < 0 || ni >= static_cast<int>(model.nodes.size()) || depth > 64) return why = "bad node tree", false;
    const auto& node = model.nodes[static_cast<size_t>(ni)];
    Mat4 world = parent * NodeMatrix(node);
    if (node.mesh >= 0) {
      if (node.mesh >= static_cast<int>(model.meshes.size())) return why = "node names a missing mesh", false;
      for (const auto& prim : model.meshes[static_cast<size_t>(node.mesh)].primitives) {
        // A mode of -1 means the file gave none, and glTF's default is triangles. Points, lines,
        // strips and fans are skipped without an error.
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
        auto pit = prim.attributes.find("POSITION");
        if (pit == prim.attributes.end()) return why = "a primitive has no positions", false;
        std::vector<float> p, n, t, c;
        if (!ReadFloats(model, pit->second, 3, p, why)) return false;
        size_t count = p.size() / 3;
        if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end() && !ReadFloats(model, it->second, 3, n, why)) return false;
        if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end() && !ReadFloats(model, it->second, 2, t, why)) return false;
        if (auto it = prim.attributes.find("COLOR_0"); it != prim.attributes.end() && !ReadColors(model, it->second, c, why)) return false;
        std::vector<uint32_t> idx;
        if (prim.indices >= 0) {
          if (!ReadIndices(model, prim.indices, idx, why)) return false;
        } else {
          // Without an index accessor the vertices are used in file order, three to a triangle.
          for (uint32_t i = 0; i < count; ++i) idx.push_back(i);
        }
        MeshData part;
        for (size_t i = 0; i < count; ++i) {
          part.positions.push_back(Vec3(p[i * 3], p[i * 3 + 1], p[i * 3 + 2]));
          // Normals whose count differs from the positions are left out altogether, which triggers
          // the recalculation below. Mismatched uvs become zero, and mismatched colours are
          // omitted.
          if (n.size() == p.size()) part.normals.push_back(Vec3(n[i * 3], n[i * 3 + 1], n[i * 3 + 2]));
          // glTF counts v down from the top of the image, we count it up.
          part.uvs.push_back(t.size() / 2 == count ? Vec2(t[i * 2], 1.0f - t[i * 2 + 1]) : Vec2(0));
          if (c.size() / 4 == count) part.colors.push_back(Vec4(c[i * 4], c[i * 4 + 1], c[i * 4 + 2], c[i * 4 + 3]));
        }
        // Has to run before the part is merged: afterwards a bad index could land on another
        // part's vertices and go unnoticed.
        for (uint32_t i : idx)
          if (i >= count) return why = "an index points past the vertices", false;
        part.indices = std::move(idx);
        if (part.normals.size() != part.positions.size()) part.RecalculateNormals();
        mesh->data.Append(part, world);
      }
    }
    for (int c : node.children)
      if (!visit(c, world, depth + 1)) return false;
    return true;
  };
  // tinygltf leaves defaultScene at -1 when the file names none; the first scene is used then.
  int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
  if (scene < static_cast<int>(model.scenes.size())) {
    for (int ni : model.scenes[static_cast<size_t>(scene)].nodes)
      if (!visit(ni, Mat4(1.0f), 0)) {
        error = file + ": " + why;
        return nullptr;
      }
  } else {
    for (int ni = 0; ni < static_cast<int>(model.nodes.size()); ++ni)
      if (!visit(ni, Mat4(1.0f), 0)) {
        error = file + ": " + why;
        return nullptr;
      }
  }
  // glTF is right-handed (y up, a model's front towards +z); our world is
  // left-handed with the same up and front. Mirroring x carries one into the
  // other, and turns every triangle over, so the order is swapped back.
  for (Vec3& p : mesh->data.positions) p.x = -p.x;
  // Normals are mirrored along with the positions so they keep pointing out of the same surfaces.
  for (Vec3& n : mesh->data.normals) n.x = -n.x;
  // Triangle 0, 1, 2 becomes 0, 2, 1, which restores the facing that the mirroring reversed.
  for (size_t i = 0; i + 2 < mesh->data.indices.size(); i += 3) std::swap(mesh->data.indices[i + 1], mesh->data.indices[i + 2]);
  // A file holding just lines or points parses well but ends up here, so callers get an error
  // instead of an empty mesh.
  if (mesh->data.empty()) {
    error = file + ": no triangles in it";
    return nullptr;
  }
  return mesh;
}

namespace {
// The constructor of g_meshLoader registers the loader during static initialisation, so no
// explicit setup call is needed.
struct MeshLoaderInit {
  MeshLoaderInit() {
    Assets::RegisterLoader<MeshAsset>([](const std::string& f, std::string& e) -> std::shared_ptr<Asset> {
      return MeshAsset::LoadFile(f, e);
    });
  }
} g_meshLoader;
}  // namespace

}  // namespace sky
