// The shipped art: the content tool reproduces every file bit for bit, the
// glTF loader reads what it writes and names the file when one is broken,
// and every scenery style makes a mesh.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/assets.h"
#include "platform/render/mesh_asset.h"
#include "platform/render/scenery.h"

namespace fs = std::filesystem;
using namespace sky;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

TEST(ShippedArt, TheContentToolRemakesEveryShippedFileBitForBit) {
  fs::path out = fs::temp_directory_path() / ("skyramp-art-" + std::to_string(::getpid()));
  fs::remove_all(out);
  std::string cmd = std::string(SKY_BINARY_DIR "/make_game_art ") + out.string() + " > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  int compared = 0;
  for (auto& e : fs::recursive_directory_iterator(out)) {
    if (!e.is_regular_file()) continue;
    fs::path rel = fs::relative(e.path(), out);
    fs::path shipped = fs::path(SKY_CONTENT_DIR) / rel;
    ASSERT_TRUE(fs::exists(shipped)) << rel << " is made but not shipped";
    EXPECT_TRUE(Slurp(e.path()) == Slurp(shipped)) << rel << " differs from what the tool makes";
    ++compared;
  }
  EXPECT_GE(compared, 30);
  fs::remove_all(out);
}

TEST(ShippedArt, VehicleMeshesLoadAndBrokenFilesAreNamed) {
  std::string err;
  for (int i = 0; i < 8; ++i) {
    auto m = MeshAsset::LoadFile(std::string(SKY_CONTENT_DIR) + "/meshes/car_" + std::to_string(i) + ".glb", err);
    ASSERT_NE(m, nullptr) << err;
    EXPECT_GT(m->data.indices.size(), 300u);
    EXPECT_EQ(m->data.normals.size(), m->data.positions.size());
    // Our axes: the front towards +z, standing on y = 0, about 4 m long.
    Vec3 lo = m->data.BoundsMin(), hi = m->data.BoundsMax();
    EXPECT_NEAR(lo.y, 0.3f, 0.35f);
    EXPECT_GT(hi.z - lo.z, 3.4f);
  }
  fs::path bad = fs::temp_directory_path() / ("skyramp-bad-" + std::to_string(::getpid()) + ".glb");
  std::string whole = Slurp(std::string(SKY_CONTENT_DIR) + "/meshes/wheel.glb");
  for (size_t cut : {size_t(0), size_t(20), whole.size() / 2}) {
    std::ofstream(bad, std::ios::binary) << whole.substr(0, cut);
    err.clear();
    EXPECT_EQ(MeshAsset::LoadFile(bad.string(), err), nullptr) << "cut at " << cut;
    EXPECT_NE(err.find(bad.string()), std::string::npos) << err;
  }
  fs::remove(bad);
}

TEST(Scenery, EveryStyleMakesAMeshAndAnUnknownOneMakesNone) {
  for (const char* style : {"islands", "canyon", "city", "peaks", "valley", "clouds"}) {
    MeshData m = Scenery::Build(style, 3000, 150, 32, 12, 3);
    EXPECT_FALSE(m.empty()) << style;
    EXPECT_EQ(m.uvs.size(), m.positions.size()) << style;
    for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size()) << style;
    // The same style and seed make the same land.
    EXPECT_EQ(Scenery::Build(style, 3000, 150, 32, 12, 3).positions, m.positions) << style;
  }
  EXPECT_TRUE(Scenery::Build("lava", 3000, 150, 32, 12, 3).empty());
}

}  // namespace
