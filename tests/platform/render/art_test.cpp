// The shipped art: the content tool reproduces every file bit for bit, the
// glTF loader reads what it writes and names the file when one is broken,
// and every scenery style makes a mesh.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/assets.h"
#include "platform/render/dressing.h"
#include "platform/render/mesh_asset.h"
#include "platform/render/scenery.h"

namespace fs = std::filesystem;
using namespace sky;

namespace {

// Reads the whole file as raw bytes. Binary mode keeps line endings untouched, which a bit for bit
// comparison needs, and a file that cannot be opened comes back as an empty string rather than an
// error.
std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

TEST(ShippedArt, TheContentToolRemakesEveryShippedFileBitForBit) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // folders.
  fs::path out = fs::temp_directory_path() / ("skyramp-art-" + std::to_string(::getpid()));
  // Process ids get reused, so a folder left by an earlier run could hold stale files that would
  // be compared as if just made.
  fs::remove_all(out);
  std::string cmd = std::string(SKY_BINARY_DIR "/make_game_art ") + out.string() + " > /dev/null";
  // An assertion, because the walk below needs the folder the tool fills and would throw if it did
  // not exist.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  int compared = 0;
  for (auto& e : fs::recursive_directory_iterator(out)) {
    if (!e.is_regular_file()) continue;
    fs::path rel = fs::relative(e.path(), out);
    // The path below the output folder is also the path below the content folder, so both trees
    // must have the same layout.
    fs::path shipped = fs::path(SKY_CONTENT_DIR) / rel;
    ASSERT_TRUE(fs::exists(shipped)) << rel << " is made but not shipped";
    // Compared inside EXPECT_TRUE so that a mismatch prints the file's name and not two binary
    // blobs.
    EXPECT_TRUE(Slurp(e.path()) == Slurp(shipped)) << rel << " differs from what the tool makes";
    ++compared;
  }
  // Without a floor, a tool that succeeds but writes nothing would pass, since the loop would have
  // nothing to compare.
  EXPECT_GE(compared, 15);
  fs::remove_all(out);
}

TEST(ShippedArt, VehicleMeshesLoadAndBrokenFilesAreNamed) {
  std::string err;
  for (int i = 0; i < 8; ++i) {
    auto m = MeshAsset::LoadFile(std::string(SKY_CONTENT_DIR) + "/meshes/car_" + std::to_string(i) + ".glb", err);
    ASSERT_NE(m, nullptr) << err;
    // More than 300 indices means over 100 triangles, which rules out an empty or placeholder
    // mesh.
    EXPECT_GT(m->data.indices.size(), 300u);
    EXPECT_EQ(m->data.normals.size(), m->data.positions.size());
    // Our axes: the front towards +z, standing on y = 0, about 4 m long.
    Vec3 lo = m->data.BoundsMin(), hi = m->data.BoundsMax();
    // The tolerance lets the lowest point lie anywhere from -0.05 to 0.65.
    EXPECT_NEAR(lo.y, 0.3f, 0.35f);
    EXPECT_GT(hi.z - lo.z, 3.4f);
  }
  fs::path bad = fs::temp_directory_path() / ("skyramp-bad-" + std::to_string(::getpid()) + ".glb");
  std::string whole = Slurp(std::string(SKY_CONTENT_DIR) + "/meshes/wheel.glb");
  // The cuts give an empty file, one that ends after the 12-byte header and the first 8-byte chunk
  // header, and one that stops halfway through its data.
  for (size_t cut : {size_t(0), size_t(20), whole.size() / 2}) {
    // The unnamed stream is destroyed at the end of this statement, so the bytes are flushed and
    // the file closed before the loader opens it.
    std::ofstream(bad, std::ios::binary) << whole.substr(0, cut);
    // Emptied each round, so a path found in it below must come from this load and not the
    // previous one.
    err.clear();
    EXPECT_EQ(MeshAsset::LoadFile(bad.string(), err), nullptr) << "cut at " << cut;
    EXPECT_NE(err.find(bad.string()), std::string::npos) << err;
  }
  fs::remove(bad);
}

// One triangle whose COLOR_0 is written as `type` components of
// `componentType` (5126 float, 5123 unsigned short, 5121 unsigned byte),
// normalised where an integer: the forms modelling tools export.
std::string TriangleGlb(int componentType, int comps, const std::vector<double>& rgba3) {
  std::string bin;
  auto put = [&](const void* p, size_t n) { bin.append(static_cast<const char*>(p), n); };
  float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // Nine floats take 36 bytes, the figure the JSON below uses as the length of the position view
  // and the offset of the colour view.
  put(pos, sizeof pos);
  size_t colorAt = bin.size();
  for (size_t v = 0; v < 3; ++v)
    for (int c = 0; c < comps; ++c) {
      // The input has four values per vertex even when three are written, so the stride stays 4:
      // blue of vertex 1 is index 6, and alpha is skipped for three components.
      double x = rgba3[v * 4 + static_cast<size_t>(c)];
      if (componentType == 5126) {
        float f = static_cast<float>(x);
        put(&f, 4);
      } else if (componentType == 5123) {
        uint16_t u = static_cast<uint16_t>(x * 65535 + 0.5);
        put(&u, 2);
      } else {
        // Adding a half rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128, which reads
        // back as about 0.502.
        uint8_t u = static_cast<uint8_t>(x * 255 + 0.5);
        put(&u, 1);
      }
    }
  // Measured before the padding, so the view covers colours only. Three byte components give 9
  // bytes, and the buffer then grows from 45 to 48.
  size_t colorLen = bin.size() - colorAt;
  while (bin.size() % 4) bin.push_back('\0');
  std::string type = comps == 4 ? "VEC4" : "VEC3";
  std::string json = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
                     R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"COLOR_0":1}}]}],)"
                     R"("buffers":[{"byteLength":)" + std::to_string(bin.size()) + R"(}],)"
                     R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":)" +
                     std::to_string(colorLen) + R"(}],)"
                     R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},)"
                     R"({"bufferView":1,"componentType":)" + std::to_string(componentType) +
                     (componentType == 5126 ? "" : R"(,"normalized":true)") + R"(,"count":3,"type":")" + type + R"("}]})";
  while (json.size() % 4) json.push_back(' ');
  std::string out;
  auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  u32(0x46546C67);
  u32(2);
  // The total counts the 12-byte header, two 8-byte chunk headers and both bodies. Both are
  // already padded to a multiple of four, so the lengths written here include the padding.
  u32(static_cast<uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
  u32(static_cast<uint32_t>(json.size()));
  u32(0x4E4F534A);
  out += json;
  u32(static_cast<uint32_t>(bin.size()));
  u32(0x004E4942);
  out += bin;
  return out;
}

TEST(ShippedArt, VertexColoursLoadInEveryExportedForm) {
  const std::vector<double> rgba = {0.2, 0.4, 0.6, 0.8, 1.0, 0.5, 0.0, 1.0, 0.0, 0.0, 1.0, 0.25};
  // Each tolerance exceeds half a step of its format: about 0.002 for bytes and 0.000008 for
  // shorts.
  struct Case {
    int componentType, comps;
    float tolerance;
  } cases[] = {{5126, 4, 1e-6f}, {5126, 3, 1e-6f}, {5123, 4, 1e-4f}, {5121, 4, 3e-3f}, {5121, 3, 3e-3f}};
  fs::path file = fs::temp_directory_path() / ("skyramp-colour-" + std::to_string(::getpid()) + ".glb");
  for (const Case& c : cases) {
    std::ofstream(file, std::ios::binary) << TriangleGlb(c.componentType, c.comps, rgba);
    std::string err;
    auto m = MeshAsset::LoadFile(file.string(), err);
    ASSERT_NE(m, nullptr) << err;
    ASSERT_EQ(m->data.colors.size(), 3u) << c.componentType;
    for (size_t v = 0; v < 3; ++v)
      for (int k = 0; k < 4; ++k) {
        // Three components leave alpha at 1.
        float want = k == 3 && c.comps == 3 ? 1.0f : static_cast<float>(rgba[v * 4 + static_cast<size_t>(k)]);
        EXPECT_NEAR(m->data.colors[v][k], want, c.tolerance) << c.componentType << "/" << c.comps << " vertex " << v;
      }
  }
  // A colour accessor of a type no tool writes is refused, with the file named.
  std::string glb = TriangleGlb(5126, 4, rgba);
  // Matching up to VEC4 picks the colour accessor, as the position one is a VEC3. The 20
  // characters replaced and their replacement are equally long, so the chunk lengths stay right
  // and only the type is at fault.
  glb.replace(glb.find("\"componentType\":5126,\"count\":3,\"type\":\"VEC4\""), 20, "\"componentType\":5122");
  std::ofstream(file, std::ios::binary) << glb;
  std::string err;
  EXPECT_EQ(MeshAsset::LoadFile(file.string(), err), nullptr);
  EXPECT_NE(err.find(file.string()), std::string::npos) << err;
  fs::remove(file);
}

TEST(ShippedArt, MeshesWithAndWithoutTintMergeWithWhiteForTheUntinted) {
  MeshData plain, tinted;
  plain.positions = {Vec3(0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
  plain.indices = {0, 1, 2};
  tinted = plain;
  tinted.colors = {Vec4(0.5f), Vec4(0.25f), Vec4(1, 0, 0, 1)};
  MeshData a;
  a.Append(plain, Mat4(1));
  EXPECT_TRUE(a.colors.empty()) << "no tint anywhere keeps none";
  a.Append(tinted, Mat4(1));
  a.Append(plain, Mat4(1));
  // Checked before indexing. The three appends give nine vertices: 0 to 2 filled in with white
  // once a tint arrives, 3 to 5 tinted, 6 to 8 white again.
  ASSERT_EQ(a.colors.size(), a.positions.size());
  EXPECT_EQ(a.colors[0], Vec4(1));
  EXPECT_EQ(a.colors[3], Vec4(0.5f));
  EXPECT_EQ(a.colors[5], Vec4(1, 0, 0, 1));
  EXPECT_EQ(a.colors[8], Vec4(1));
}

TEST(ShippedArt, ModelledVehiclesCarryTheirBakedOcclusion) {
  // The models are made in Blender with occlusion in their vertex colours:
  // every corner has a tint, some are shaded and none is darker than the bake allows.
  std::vector<std::string> files = {"wheel"};
  for (int i = 0; i < 8; ++i) files.push_back("car_" + std::to_string(i));
  for (const std::string& f : files) {
    std::string err;
    auto m = MeshAsset::LoadFile(std::string(SKY_CONTENT_DIR) + "/meshes/" + f + ".glb", err);
    ASSERT_NE(m, nullptr) << err;
    ASSERT_EQ(m->data.colors.size(), m->data.positions.size()) << f;
    size_t shaded = 0;
    for (const Vec4& c : m->data.colors) {
      EXPECT_GE(c.x, 0.25f) << f;
      EXPECT_LE(c.x, 1.0f) << f;
      if (c.x < 0.8f) ++shaded;
    }
    // More than one corner in fifty must be below 0.8, so a mesh of 1000 corners needs at least
    // 21.
    EXPECT_GT(shaded, m->data.colors.size() / 50) << f << ": hardly any occlusion baked";
  }
}

TEST(Scenery, EveryStyleMakesAMeshAndAnUnknownOneMakesNone) {
  for (const char* style : {"islands", "canyon", "city", "peaks", "valley", "clouds"}) {
    MeshData m = Scenery::Build(style, 3000, 150, 32, 12, 3);
    EXPECT_FALSE(m.empty()) << style;
    EXPECT_EQ(m.uvs.size(), m.positions.size()) << style;
    // Stops at the first bad index, since one past the end would make every later use of the mesh
    // invalid.
    for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size()) << style;
    // The same style and seed make the same land.
    EXPECT_EQ(Scenery::Build(style, 3000, 150, 32, 12, 3).positions, m.positions) << style;
  }
  // An unknown style yields an empty mesh, so callers can detect it with empty().
  EXPECT_TRUE(Scenery::Build("lava", 3000, 150, 32, 12, 3).empty());
}

TEST(Dressing, CopiesStandOnTheLandWithinTheirHeightsAndClearOfTheCourse) {
  // One marker: a unit column, its foot at the origin.
  MeshData piece;
  // The order matters below: in each copy, vertex 0 is the foot and vertex 2 the top.
  piece.positions = {Vec3(0), Vec3(0.1f, 0, 0), Vec3(0, 1, 0)};
  piece.indices = {0, 1, 2};
  // Land: the island style's sea at y = 0 with hills up to 150 m.
  MeshData land = Scenery::Build("islands", 1200, 150, 32, 12, 3);
  struct Case {
    const char* what;
    const MeshData* ground;
    float keepOut, lo, hi;
  } cases[] = {
      {"flat", nullptr, 40, -1e9f, 1e9f},
      {"hills only", &land, 0, 5, 1e9f},
      {"the sea only", &land, 20, -0.5f, 0.5f},
  };
  // Packed as lowest x, lowest z, highest x, highest z, so area.y and area.w are bounds on z, not
  // on height.
  const Vec4 area(-500, -400, 500, 400);
  for (const Case& c : cases) {
    MeshData m = Dressing::Scatter(piece, c.ground, 50, area, c.keepOut, 1, 2, c.lo, c.hi, 9);
    ASSERT_FALSE(m.empty()) << c.what;
    // Whole copies only, which lets the loop step through three vertices at a time.
    ASSERT_EQ(m.positions.size() % 3, 0u);
    for (size_t i = 0; i < m.positions.size(); i += 3) {
      Vec3 foot = m.positions[i];
      EXPECT_GE(foot.x, area.x) << c.what;
      EXPECT_LE(foot.x, area.z) << c.what;
      EXPECT_GE(foot.z, area.y) << c.what;
      EXPECT_LE(foot.z, area.w) << c.what;
      // The course is a strip along z: only the distance from x = 0 counts, however far along z a
      // copy stands.
      EXPECT_GE(std::fabs(foot.x), c.keepOut) << c.what;
      // Stays 0 when there is no ground mesh, so copies are then expected at height zero.
      float y = 0;
      if (c.ground) {
        ASSERT_TRUE(Dressing::HeightAt(*c.ground, foot.x, foot.z, y)) << c.what;
        EXPECT_GE(y, c.lo - 1e-3f) << c.what;
        EXPECT_LE(y, c.hi + 1e-3f) << c.what;
      }
      EXPECT_NEAR(foot.y, y, 1e-3f) << c.what << ": a copy floats or sinks";
      // Scaled between 1 and 2: the column's top is 1 to 2 m over its foot.
      float h = m.positions[i + 2].y - foot.y;
      EXPECT_GE(h, 1 - 1e-4f);
      EXPECT_LE(h, 2 + 1e-4f);
    }
    // The same seed places the same world.
    EXPECT_EQ(Dressing::Scatter(piece, c.ground, 50, area, c.keepOut, 1, 2, c.lo, c.hi, 9).positions, m.positions) << c.what;
  }
  // Heights the land never reaches place nothing, and do not hang.
  EXPECT_TRUE(Dressing::Scatter(piece, &land, 50, area, 0, 1, 1, 1000, 2000, 9).empty());
}

}  // namespace
