/*
 * Merges, shades and measures meshes whose vertex arrays run in parallel and are shared by one
 * index list.
 */
#include "platform/math/mesh_data.h"

#include <limits>

#include "platform/math/math.h"

namespace sky {

void MeshData::Append(const MeshData& o, const Mat4& m) {
  // Read before the loop grows positions: with 4 vertices here, the other mesh's index 2 becomes
  // 6.
  uint32_t base = static_cast<uint32_t>(positions.size());
  // The inverse transpose keeps normals perpendicular to their surface under uneven scale; a zero
  // scale has no inverse.
  glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  // Tints are kept only when one side has them; the other side reads white.
  bool tinted = !colors.empty() || !o.colors.empty();
  if (tinted) colors.resize(base, Vec4(1));
  for (size_t i = 0; i < o.positions.size(); ++i) {
    positions.push_back(Vec3(m * Vec4(o.positions[i], 1)));
    normals.push_back(i < o.normals.size() ? math::Normalize(nm * o.normals[i]) : Vec3(0, 1, 0));
    uvs.push_back(i < o.uvs.size() ? o.uvs[i] : Vec2(0));
    if (tinted) colors.push_back(i < o.colors.size() ? o.colors[i] : Vec4(1));
  }
  for (uint32_t i : o.indices) indices.push_back(base + i);
}

void MeshData::RecalculateNormals() {
  normals.assign(positions.size(), Vec3(0));
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    Vec3 a = positions[indices[t]], b = positions[indices[t + 1]], c = positions[indices[t + 2]];
    // Left unnormalised: its length is twice the triangle's area, so larger faces weigh more at
    // shared vertices.
    Vec3 n = glm::cross(b - a, c - a);
    for (int k = 0; k < 3; ++k) normals[indices[t + static_cast<size_t>(k)]] += n;
  }
  for (auto& n : normals) n = math::Normalize(n);
}

Vec3 MeshData::BoundsMin() const {
  Vec3 m(std::numeric_limits<float>::max());
  for (auto& p : positions) m = glm::min(m, p);
  return positions.empty() ? Vec3(0) : m;
}

Vec3 MeshData::BoundsMax() const {
  // Negated max, because numeric_limits min() is a tiny positive number that would beat negative
  // coordinates.
  Vec3 m(-std::numeric_limits<float>::max());
  for (auto& p : positions) m = glm::max(m, p);
  return positions.empty() ? Vec3(0) : m;
}

}  // namespace sky
