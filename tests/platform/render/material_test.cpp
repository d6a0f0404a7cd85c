/*
 * Checks how materials are read from JSON content, shared between renderers and wired up by a
 * scene file. The fixture builds a throwaway content folder and points Assets at it, so a test
 * first writes its files and then loads them by path relative to that root. Bad content is judged
 * by both the returned material and the log lines captured during the load. The last test has no
 * fixture and reads the shipped content folder instead.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>

#include "platform/core/content_loader.h"
#include "platform/core/log.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "support/engine_fixture.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// Content written to a fresh folder per test: material files and a tiny PNG.
class MaterialTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The process id keeps test processes running side by side out of each other's folder. Tests
    // within one process reuse the same name, so the folder is wiped before use as well as after.
    root_ = fs::temp_directory_path() / ("skyramp_material_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "materials");
    fs::create_directories(root_ / "textures");
    // Four RGBA pixels, row by row: red and green, then blue and white. The final 8 passed to the
    // writer is the row stride, 2 pixels of 4 bytes.
    uint8_t px[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    stbi_write_png((root_ / "textures/checker.png").c_str(), 2, 2, 4, px, 8);
    Assets::SetContentRoot(root_.string());
  }
  void TearDown() override {
    EngineTest::TearDown();
    fs::remove_all(root_);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // following load. It does not create folders: the parent of rel must already exist.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
  fs::path root_;
};

TEST_F(MaterialTest, FileGivesColoursFloatsAndTexturesWithOffsetAndScale) {
  Write("materials/arrow.json", R"({
    "shader": "Standard", "_Color": [1, 0.5, 0.25], "_RimColor": "#00ff0080", "_Glossiness": 0.7,
    "_MainTex": {"texture": "textures/checker.png", "offset": [0.5, 0], "scale": [4, 2]},
    "renderQueue": "Transparent"})");
  auto m = Assets::Load<Material>("materials/arrow.json");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->shaderName(), "Standard");
  // Three numbers in the file give an opaque colour: alpha is filled in as 1.
  EXPECT_EQ(m->GetColor("_Color"), Color(1, 0.5f, 0.25f, 1));
  EXPECT_NEAR(m->GetColor("_RimColor").g, 1, 1e-6);
  // The last hex pair is alpha: 80 is 128, so about 0.502.
  EXPECT_NEAR(m->GetColor("_RimColor").a, 128 / 255.0f, 1e-6);
  EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.7f);
  ASSERT_NE(m->mainTexture(), nullptr);
  EXPECT_EQ(m->mainTexture()->width(), 2);
  EXPECT_EQ(m->mainTexture()->GetPixel(1, 0), Color(0, 1, 0, 1));  // first row is the top
  EXPECT_EQ(m->GetTextureOffset("_MainTex"), Vec2(0.5f, 0));
  EXPECT_EQ(m->GetTextureScale("_MainTex"), Vec2(4, 2));
  EXPECT_EQ(m->renderQueue, RenderQueue::Transparent);
  // Unset properties read as neutral values.
  EXPECT_EQ(m->GetColor("_TintColor"), Color::White());
  EXPECT_EQ(m->GetTextureOffset("_DetailTex"), Vec2(0));
  EXPECT_EQ(m->GetTextureScale("_DetailTex"), Vec2(1));
}

TEST_F(MaterialTest, BadContentNamesFileAndPropertyAndFallsBackSafely) {
  struct Case {
    const char* json;
    const char* fragment;  // expected in the message
    bool errorMaterial;    // falls back to the magenta material
  } cases[] = {
      {R"({"_MainTex": "textures/missing.png"})", "_MainTex: texture \"textures/missing.png\"", false},
      {R"({"shader": "NoSuchShader", "_Color": [1, 0, 0]})", "unknown shader \"NoSuchShader\"", true},
      {R"({"_Color": [1, "x", 0]})", "_Color: expected a number, a colour or a texture", false},
      {R"({"color": [1, 0, 0]})", "\"color\": unknown key", false},
      {R"({"renderQueue": "Sideways"})", "renderQueue", false},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    std::string file = "materials/bad" + std::to_string(i++) + ".json";
    Write(file, c.json);
    // A new capture per case, opened before the load, keeps an earlier case's message from
    // satisfying this one.
    log::Capture capture;
    auto m = Assets::Load<Material>(file);
    ASSERT_NE(m, nullptr);  // the game keeps a usable material
    EXPECT_TRUE(capture.Contains(file)) << "message names the file";
    EXPECT_TRUE(capture.Contains(c.fragment));
    if (c.errorMaterial) {
      // The file asks for red (1, 0, 0), so magenta shows that its own colour was not applied.
      EXPECT_EQ(m->GetColor("_Color"), Color(1, 0, 1, 1));
    }
  }
  // The missing texture shows the magenta error texture.
  auto m = Assets::Load<Material>("materials/bad0.json");
  EXPECT_EQ(m->mainTexture(), Texture::errorTexture());
  EXPECT_EQ(m->mainTexture()->GetPixel(0, 0), Color(1, 0, 1, 1));
}

TEST_F(MaterialTest, RendererInstanceIsItsOwnWhileTheSharedAssetStaysPut) {
  Write("materials/red.json", R"({"_Color": [1, 0, 0, 1]})");
  Write("materials/blue.json", R"({"_Color": [0, 0, 1, 1]})");
  auto shared = Assets::Load<Material>("materials/red.json");
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  auto* ra = a->AddComponent<MeshRenderer>();
  auto* rb = b->AddComponent<MeshRenderer>();
  ra->SetSharedMaterial(shared);
  rb->SetSharedMaterial(shared);
  EXPECT_EQ(ra->DrawMaterial(0), shared.get());

  // The first call gives this renderer its own copy, and DrawMaterial switches from the shared
  // asset to it.
  Material* own = ra->material();
  ASSERT_NE(own, shared.get());
  EXPECT_EQ(ra->material(), own);  // made once
  own->SetColor("_Color", Color(0, 1, 0, 1));
  own->SetTextureOffset("_MainTex", Vec2(0.3f, 0));
  EXPECT_EQ(ra->DrawMaterial(0), own);
  EXPECT_EQ(shared->GetColor("_Color"), Color(1, 0, 0, 1));
  EXPECT_EQ(shared->GetTextureOffset("_MainTex"), Vec2(0));
  EXPECT_EQ(rb->DrawMaterial(0), shared.get());
  // A new shared material replaces the old copy.
  ra->SetSharedMaterial(Assets::Load<Material>("materials/blue.json"));
  // Blue, not the green set on the earlier copy, so those edits are gone.
  EXPECT_EQ(ra->DrawMaterial(0)->GetColor("_Color"), Color(0, 0, 1, 1));
  EXPECT_EQ(ra->material()->GetColor("_Color"), Color(0, 0, 1, 1));
}

TEST_F(MaterialTest, SceneFileSetsMeshAndMaterialsOfARenderer) {
  Write("materials/red.json", R"({"_Color": [1, 0, 0, 1]})");
  Write("materials/blue.json", R"({"_Color": [0, 0, 1, 1]})");
  fs::create_directories(root_ / "scenes");
  Write("scenes/Look.json", R"({"objects": [
    {"name": "Box", "components": [
      {"type": "MeshRenderer", "mesh": "cube", "castShadows": false,
       "materials": ["materials/red.json", "materials/blue.json"]}]}]})");
  std::string err;
  ASSERT_TRUE(engine->LoadSceneNow("Look", LoadSceneMode::Single, &err)) << err;
  // The streamed message is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(engine->loadErrors.empty()) << engine->loadErrors.front();
  auto* r = GameObject::Find("Box")->GetComponent<MeshRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->mesh, "cube");
  EXPECT_FALSE(r->castShadows);
  ASSERT_EQ(r->materialCount(), 2u);
  auto own = r->materials();
  // Slots follow the order of the scene's array: red is 0, blue is 1.
  EXPECT_EQ(own[1]->GetColor("_Color"), Color(0, 0, 1, 1));
  EXPECT_NE(r->ResolveMesh(), nullptr);
}

// The game's own sky materials, one per environment, all load cleanly.
TEST(SkyMaterials, EveryEnvironmentSkyLoadsWithTheGradientShader) {
  // Without the fixture the root must be set here, since earlier tests leave it at a folder they
  // deleted.
  Assets::SetContentRoot(SKY_CONTENT_DIR);
  for (const char* name : {"sky_day", "sky_sunset", "sky_night", "sky_desert"}) {
    SCOPED_TRACE(name);
    log::Capture capture;
    auto m = Assets::Load<Material>(std::string("materials/") + name + ".json");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->shaderName(), "Skybox/Gradient");
    EXPECT_TRUE(m->HasColor(Shader::PropertyToID("_SkyTopColor")));
    EXPECT_TRUE(capture.lines().empty()) << capture.lines().front();
  }
  Assets::ClearCache();
}

}  // namespace
}  // namespace sky
