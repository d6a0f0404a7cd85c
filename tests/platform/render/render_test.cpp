// The renderer on a real GL context (SDL's offscreen driver: EGL and Mesa's
// software rasteriser). Pictures are checked by regions and tolerances.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/render/camera.h"
#include "platform/render/gl_internal.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/post_effect.h"
#include "platform/render/render_service.h"
#include "platform/render/render_settings.h"
#include "platform/render/texture.h"
#include "platform/render/window.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

struct Rgb {
  float r = 0, g = 0, b = 0;
  float luma() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

// A decoded picture (first row at the top), with region averages.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  Rgb At(int x, int y) const {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    const uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
  }
  // Mean over a box of fractions of the picture.
  Rgb Mean(float x0, float y0, float x1, float y1) const {
    Rgb s;
    int n = 0;
    for (int y = static_cast<int>(y0 * static_cast<float>(h)); y < static_cast<int>(y1 * static_cast<float>(h)); ++y)
      for (int x = static_cast<int>(x0 * static_cast<float>(w)); x < static_cast<int>(x1 * static_cast<float>(w)); ++x) {
        Rgb c = At(x, y);
        s.r += c.r;
        s.g += c.g;
        s.b += c.b;
        ++n;
      }
    if (n) s = {s.r / static_cast<float>(n), s.g / static_cast<float>(n), s.b / static_cast<float>(n)};
    return s;
  }
  // Mean around a point given in screen pixels (y from the bottom).
  Rgb AroundScreen(Vec3 s, int radius = 2) const {
    Rgb sum;
    int n = 0;
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx) {
        Rgb c = At(static_cast<int>(s.x) + dx, h - 1 - static_cast<int>(s.y) + dy);
        sum.r += c.r;
        sum.g += c.g;
        sum.b += c.b;
        ++n;
      }
    return {sum.r / static_cast<float>(n), sum.g / static_cast<float>(n), sum.b / static_cast<float>(n)};
  }
};

class RenderTest : public test::EngineTest {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string err;
    WindowOptions o;
    o.width = 480;
    o.height = 270;
    o.hidden = true;
    window_ = Window::Open(o, err).release();
    ASSERT_NE(window_, nullptr) << err;
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(window_, nullptr);
    EngineTest::SetUp();
    Screen::SetResolution(480, 270, false);
    QualitySettings::SetQualityLevel(2);
    RenderSettings::Reset();
    render_ = std::make_unique<RenderService>(*window_);
    engine->AddService(render_.get());
  }
  void TearDown() override {
    engine->RemoveService(render_.get());
    render_.reset();
    RenderSettings::Reset();
    Shader::ClearGlobals();
    EngineTest::TearDown();
  }

  static std::shared_ptr<Material> Lit(Color c, float gloss = 0.2f) {
    auto m = Material::Create("Standard");
    m->SetColor("_Color", c);
    m->SetFloat("_Glossiness", gloss);
    return m;
  }
  static MeshRenderer* Shape(const char* name, const char* mesh, Vec3 pos, Vec3 scale, std::shared_ptr<Material> m,
                             Vec3 euler = Vec3(0)) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetPosition(pos);
    g->transform()->SetLocalScale(scale);
    g->transform()->SetEulerAngles(euler);
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->SetSharedMaterial(std::move(m));
    return r;
  }

  // The test scene: sky, fogged ground, a ramp, a lit red cube in the middle,
  // a fountain of yellow particles on the right.
  void BuildScene() {
    sky_ = Material::Create("Skybox/Gradient");
    sky_->SetColor("_SkyTopColor", kSkyTop);
    sky_->SetColor("_SkyHorizonColor", kSkyHorizon);
    sky_->SetColor("_GroundColor", Color(0.3f, 0.3f, 0.28f));
    RenderSettings::skybox = sky_;
    RenderSettings::fog = true;
    RenderSettings::fogColor = kSkyHorizon;
    RenderSettings::fogMode = FogMode::ExponentialSquared;
    RenderSettings::fogDensity = 0.012f;

    GameObject* cg = GameObject::Create("Main Camera");
    cg->tag = "MainCamera";
    cg->transform()->SetPosition(Vec3(0, 4, -11));
    cg->transform()->LookAt(Vec3(0, 1, 0));
    camera_ = cg->AddComponent<Camera>();

    GameObject* lg = GameObject::Create("Sun");
    lg->transform()->SetEulerAngles(Vec3(45, 35, 0));  // down, from behind the camera's left
    sun_ = lg->AddComponent<Light>();

    Shape("Ground", "plane", Vec3(0), Vec3(20, 1, 20), Lit(Color(0.42f, 0.55f, 0.3f)));
    Shape("Ramp", "cube", Vec3(-6, 0.8f, 4), Vec3(3, 0.4f, 7), Lit(Color(0.3f, 0.45f, 0.85f), 0.5f), Vec3(-12, 15, 0));
    cube_ = Shape("Red", "cube", Vec3(0, 1, 0), Vec3(2), Lit(Color(0.85f, 0.08f, 0.06f), 0.6f), Vec3(0, 30, 0));

    GameObject* pg = GameObject::Create("Fountain");
    pg->SetActive(false);
    pg->transform()->SetPosition(kFountain);
    pg->transform()->SetEulerAngles(Vec3(-90, 0, 0));  // spray upwards
    particles_ = pg->AddComponent<ParticleSystem>();
    particles_->seed = 3;
    particles_->emissionRate = 60;
    particles_->startSpeed = 3;
    particles_->spreadAngle = 12;
    particles_->startSize = 0.6f;
    particles_->startLifetime = 1.2f;
    particles_->startColor = Color(1, 0.85f, 0.1f, 1);
    particles_->endColor = Color(1, 0.6f, 0.05f, 0.6f);
    pg->SetActive(true);
  }

  Picture Shot(const std::string& name) {
    fs::path file = shots_ / (name + ".png");
    EXPECT_TRUE(window_->SaveScreenshot(file.string()));
    Picture p;
    int n = 0;
    stbi_uc* data = stbi_load(file.c_str(), &p.w, &p.h, &n, 4);
    EXPECT_NE(data, nullptr) << file;
    if (data) {
      p.px.assign(data, data + static_cast<size_t>(p.w) * static_cast<size_t>(p.h) * 4);
      stbi_image_free(data);
    }
    lastShot_ = file.string();
    return p;
  }

  static constexpr Color kSkyTop{0.16f, 0.38f, 0.82f, 1};
  static constexpr Color kSkyHorizon{0.78f, 0.86f, 0.95f, 1};
  static inline const Vec3 kFountain{4.5f, 0.2f, -1};

  static inline Window* window_ = nullptr;
  std::unique_ptr<RenderService> render_;
  std::shared_ptr<Material> sky_;
  Camera* camera_ = nullptr;
  Light* sun_ = nullptr;
  MeshRenderer* cube_ = nullptr;
  ParticleSystem* particles_ = nullptr;
  test::TempDir shots_{"skyramp-render-shots"};
  std::string lastShot_;
};

TEST_F(RenderTest, SceneShowsSkyLitGroundRedCubeAndParticles) {
  BuildScene();
  RunFor(0.5f);  // let the fountain fill
  Picture p = Shot("scene");
  ASSERT_EQ(p.w, 480);
  ASSERT_EQ(p.h, 270);

  // Sky across the top: between the horizon and zenith colours, blue dominant.
  Rgb top = p.Mean(0.05f, 0.0f, 0.95f, 0.08f);
  EXPECT_GT(top.b, top.r + 0.1f);
  EXPECT_GE(top.b, std::min(kSkyTop.b, kSkyHorizon.b) - 0.08f);
  EXPECT_LE(top.r, std::max(kSkyTop.r, kSkyHorizon.r) + 0.08f);

  // Ground along the bottom: green, lit by the sun, darker than the sky.
  Rgb ground = p.Mean(0.05f, 0.9f, 0.3f, 1.0f);
  EXPECT_GT(ground.g, ground.b);
  EXPECT_GT(ground.g, ground.r);
  EXPECT_GT(ground.luma(), 0.25f);  // lit, not just ambient
  EXPECT_LT(ground.luma(), top.luma());

  // The red cube where the camera looks.
  Rgb centre = p.AroundScreen(camera_->WorldToScreenPoint(Vec3(0, 1, 0)), 4);
  EXPECT_GT(centre.r, 0.4f);
  EXPECT_GT(centre.r, 2.5f * centre.g);
  EXPECT_GT(centre.r, 2.5f * centre.b);
  // Shaded, not flat: its two visible sides catch the sun differently.
  Rgb left = p.AroundScreen(camera_->WorldToScreenPoint(Vec3(-0.6f, 1, -0.9f)), 2);
  Rgb right = p.AroundScreen(camera_->WorldToScreenPoint(Vec3(0.75f, 1, -0.35f)), 2);
  EXPECT_GT(std::abs(left.r - right.r), 0.08f) << left.r << " vs " << right.r;

  // Yellow particles above the fountain, against sky or ground behind them.
  Rgb fx = p.AroundScreen(camera_->WorldToScreenPoint(kFountain + Vec3(0, 1.2f, 0)), 3);
  EXPECT_GT(fx.r, 0.6f);
  EXPECT_GT(fx.g, 0.45f);
  EXPECT_LT(fx.b, 0.45f);
  EXPECT_GT(render_->stats().particlesDrawn, 10);
  EXPECT_TRUE(render_->lastError().empty()) << render_->lastError();
}

// Confetti: every piece is drawn in the colour it picked, as a long paper
// rectangle turned by its own angle. Pieces hang still against the sky; each
// is checked at its middle, along its length and across it.
TEST_F(RenderTest, ConfettiPiecesAreDrawnInTheirOwnColourTurnAndShape) {
  BuildScene();
  GameObject* g = GameObject::Create("Confetti");
  g->SetActive(false);
  auto* ps = g->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->seed = 5;
  ps->palette = {Color(0.95f, 0.1f, 0.1f, 1), Color(0.1f, 0.9f, 0.15f, 1)};
  ps->startColor = Color(1, 1, 1, 1);
  ps->endColor = Color(1, 1, 1, 1);
  ps->startSpeed = 0;
  ps->startLifetime = 100;
  ps->startSize = 1.6f;
  ps->aspect = 4;
  ps->material = Assets::Load<Material>("materials/confetti_paper.json");
  ASSERT_NE(ps->material, nullptr);
  g->SetActive(true);
  const int kPieces = 6;
  for (int i = 0; i < kPieces; ++i) {
    // Particles live in the world: move the emitter and emit one at each spot.
    g->transform()->SetPosition(Vec3(-5.0f + 2.0f * static_cast<float>(i), 6.5f, 2));
    ps->startRotation = i % 2 ? 90.0f : 0.0f;
    ps->Emit(1);
  }
  Step();
  Picture p = Shot("confetti");
  ASSERT_EQ(ps->particleCount(), kPieces);
  Quat rot = camera_->transform()->rotation();
  Vec3 right = rot * Vec3(1, 0, 0), up = rot * Vec3(0, 1, 0);
  auto near = [](Rgb a, Color b) {
    return std::abs(a.r - b.r) < 0.25f && std::abs(a.g - b.g) < 0.25f && std::abs(a.b - b.b) < 0.25f;
  };
  bool seen[2] = {false, false};
  for (const Particle& piece : ps->particles()) {
    SCOPED_TRACE(testing::Message() << "piece at x " << piece.position.x << ", " << piece.angle << " degrees");
    seen[piece.color.g > 0.5f ? 1 : 0] = true;
    Vec3 along = piece.angle == 0 ? right : up, across = piece.angle == 0 ? up : right;
    EXPECT_TRUE(near(p.AroundScreen(camera_->WorldToScreenPoint(piece.position), 1), piece.color));
    EXPECT_TRUE(near(p.AroundScreen(camera_->WorldToScreenPoint(piece.position + along * 0.6f), 1), piece.color));
    EXPECT_FALSE(near(p.AroundScreen(camera_->WorldToScreenPoint(piece.position + across * 0.6f), 1), piece.color));
  }
  EXPECT_TRUE(seen[0] && seen[1]) << "the seed should give pieces of both colours";
  EXPECT_TRUE(render_->lastError().empty()) << render_->lastError();
}

// On every level, whether the frame is the window's own buffer (LOW, at the
// window's size) or an image of its own (another size, or multisampled).
TEST_F(RenderTest, SetResolutionResizesTheFrameWhileTheWindowKeepsItsSize) {
  BuildScene();
  int dw = window_->drawableWidth(), dh = window_->drawableHeight();
  struct Size {
    int w, h;
  } sizes[] = {{320, 180}, {200, 300}, {480, 270}};
  for (int level : {0, 2})
    for (auto s : sizes) {
      SCOPED_TRACE(QualitySettings::names()[static_cast<size_t>(level)] + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
      QualitySettings::SetQualityLevel(level);
      Screen::SetResolution(s.w, s.h, false);
      Step();
      EXPECT_EQ(window_->framebufferWidth(), s.w);
      EXPECT_EQ(window_->framebufferHeight(), s.h);
      EXPECT_EQ(window_->frameIsWindow(), level == 0 && s.w == dw && s.h == dh);
      Picture p = Shot("resolution");
      EXPECT_EQ(p.w, s.w);
      EXPECT_EQ(p.h, s.h);
      // Still the same picture: the red cube where the camera looks, sky above.
      Rgb c = p.AroundScreen(camera_->WorldToScreenPoint(Vec3(0, 1, 0)), 2);
      EXPECT_GT(c.r, 2 * c.g);
      EXPECT_GT(p.Mean(0.05f, 0.0f, 0.95f, 0.05f).b, 0.6f);
      window_->Present();
      EXPECT_EQ(window_->drawableWidth(), dw);
      EXPECT_EQ(window_->drawableHeight(), dh);
      // Shown scaled with its proportions kept, centred in the window.
      PixelRect r = window_->presentRect();
      EXPECT_NEAR(static_cast<float>(r.width) / static_cast<float>(r.height), static_cast<float>(s.w) / static_cast<float>(s.h), 0.02f);
      EXPECT_TRUE(r.width == dw || r.height == dh);
    }
}

// LOW draws the 3D scene at a fraction of the frame's pixels and scales it
// up; the UI over it keeps the frame's. Anti-aliased levels draw it whole.
TEST_F(RenderTest, LowDrawsTheSceneAtAFractionOfTheFrameAndScalesItUp) {
  BuildScene();
  struct Case {
    int level;
    float scale;
  } cases[] = {{0, QualitySettings::CurrentLevel().sceneScale}, {1, 1.0f}, {2, 1.0f}};
  QualitySettings::SetQualityLevel(0);
  cases[0].scale = QualitySettings::CurrentLevel().sceneScale;
  ASSERT_LT(cases[0].scale, 1.0f);
  for (const auto& c : cases) {
    SCOPED_TRACE(QualitySettings::names()[static_cast<size_t>(c.level)]);
    QualitySettings::SetQualityLevel(c.level);
    Step();
    EXPECT_EQ(render_->stats().sceneWidth, static_cast<int>(std::lround(480 * c.scale)));
    EXPECT_EQ(render_->stats().sceneHeight, static_cast<int>(std::lround(270 * c.scale)));
    Picture p = Shot("scene_scale");
    ASSERT_EQ(p.w, 480);
    // The picture fills the frame: sky at the top corners, ground at the
    // bottom ones, the cube where the camera looks.
    for (float x : {0.02f, 0.98f}) {
      EXPECT_GT(p.Mean(x - 0.02f, 0.0f, x + 0.02f, 0.04f).b, 0.6f) << x;
      Rgb g = p.Mean(x - 0.02f, 0.96f, x + 0.02f, 1.0f);
      EXPECT_GT(g.g, g.b) << x;
    }
    Rgb cube = p.AroundScreen(camera_->WorldToScreenPoint(Vec3(0, 1, 0)), 3);
    EXPECT_GT(cube.r, 2.5f * cube.g);
  }
}

// A camera whose whole viewport a later camera clears is not drawn at all
// (the level's intro runs three cameras under the one on top); one that
// shows through anywhere still is.
TEST_F(RenderTest, CamerasHiddenUnderALaterClearingCameraAreSkipped) {
  BuildScene();
  GameObject* tg = GameObject::Create("Top Camera");
  tg->transform()->SetPosition(Vec3(0, 4, -11));
  tg->transform()->LookAt(Vec3(0, 1, 0));
  Camera* top = tg->AddComponent<Camera>();
  top->depth = 5;
  top->clearSkybox = false;
  top->backgroundColor = Color(1, 0, 1, 1);  // magenta: only this camera clears to it
  top->farClipPlane = 2;                     // and draws nothing else
  struct Case {
    const char* name;
    bool clearColor;
    Vec4 rect;
    int drawn, covered;
  } cases[] = {
      {"whole frame", true, Vec4(0, 0, 1, 1), 1, 1},
      {"larger than the frame", true, Vec4(-0.1f, -0.1f, 1.2f, 1.2f), 1, 1},
      {"left half", true, Vec4(0, 0, 0.5f, 1), 2, 0},
      {"overlay", false, Vec4(0, 0, 1, 1), 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    top->clearColor = c.clearColor;
    top->rect = c.rect;
    Step();
    EXPECT_EQ(render_->stats().cameras, c.drawn);
    EXPECT_EQ(render_->stats().camerasCovered, c.covered);
    Picture p = Shot("covered");
    Rgb right = p.Mean(0.75f, 0.05f, 0.95f, 0.2f);  // sky, unless the top camera cleared it
    bool magenta = right.r > 0.9f && right.g < 0.1f && right.b > 0.9f;
    EXPECT_EQ(magenta, c.clearColor && c.rect.z > 0.9f);
  }
}

TEST_F(RenderTest, QualityLevelsSwitchShadowsAndMultisampling) {
  BuildScene();
  // A ground point in the cube's shadow (beyond the cube as the camera sees
  // it), and one as far out on the sunny side.
  Vec3 d = sun_->direction();
  Vec3 away = math::Normalize(Vec3(d.x, 0, d.z));
  Vec3 shadowPoint = away * 3.0f, litPoint = -away * 3.0f;
  struct Case {
    int level;
    bool shadows;
    int samples;
  } cases[] = {{0, false, 0}, {1, false, 2}, {2, true, 4}};
  float shade[3], sunny[3];
  for (const auto& c : cases) {
    SCOPED_TRACE(QualitySettings::names()[static_cast<size_t>(c.level)]);
    QualitySettings::SetQualityLevel(c.level);
    Step();
    EXPECT_EQ(render_->stats().shadowsDrawn, c.shadows);
    EXPECT_EQ(render_->stats().samples, c.samples);
    Picture p = Shot("quality" + std::to_string(c.level));
    shade[c.level] = p.AroundScreen(camera_->WorldToScreenPoint(shadowPoint), 2).luma();
    sunny[c.level] = p.AroundScreen(camera_->WorldToScreenPoint(litPoint), 2).luma();
  }
  // Only HIGH darkens the ground behind the cube; sunny ground looks the same everywhere.
  // (LOW's picture is lit per vertex and drawn at fewer pixels: a little off.)
  EXPECT_LT(shade[2], shade[1] * 0.8f);
  EXPECT_NEAR(shade[1], shade[0], 0.05f);
  EXPECT_NEAR(sunny[2], sunny[0], 0.03f);
  // A light that casts no shadows casts none on HIGH either.
  sun_->shadows = false;
  Step();
  EXPECT_FALSE(render_->stats().shadowsDrawn);
}

// What moves casts its shadow where it is on every frame; what stands still
// is drawn into its shadow image once, not on every frame.
TEST_F(RenderTest, ShadowsFollowWhatMovesAndStillCastersAreNotRedrawnEachFrame) {
  BuildScene();
  QualitySettings::SetQualityLevel(2);
  Vec3 d = sun_->direction();
  Vec3 away = math::Normalize(Vec3(d.x, 0, d.z));
  Vec3 across(away.z, 0, -away.x);  // towards the camera's right, clear of the ramp
  Vec3 before = away * 3.0f, after = before + across * 4.0f;
  auto shade = [&](Vec3 groundPoint) {
    return Shot("moving").AroundScreen(camera_->WorldToScreenPoint(groundPoint), 2).luma();
  };
  Step();
  Step();
  EXPECT_FALSE(render_->stats().stillShadowsDrawn);  // nothing changed since the first frame
  float shadeBefore = shade(before), litAfter = shade(after);
  EXPECT_LT(shadeBefore, litAfter * 0.8f);

  // Moved: the shadow goes with it on the same frame, and none stays behind.
  Vec3 home = cube_->transform()->position();
  for (int i = 1; i <= 4; ++i) {
    cube_->transform()->SetPosition(home + across * static_cast<float>(i));
    Step();
  }
  EXPECT_LT(shade(after), litAfter * 0.8f);
  EXPECT_GT(shade(before), shadeBefore / 0.8f);

  // Still again: once settled it is drawn with the still casters, and then
  // they are left alone.
  for (int i = 0; i < 30; ++i) Step();
  EXPECT_LT(shade(after), litAfter * 0.8f);
  EXPECT_GT(shade(before), shadeBefore / 0.8f);
  int redraws = 0;
  for (int i = 0; i < 10; ++i) {
    Step();
    redraws += render_->stats().stillShadowsDrawn ? 1 : 0;
  }
  EXPECT_EQ(redraws, 0);
  EXPECT_TRUE(render_->stats().shadowsDrawn);
}

// A two-pass effect from a shader file, the way the game's motion blur works:
// pass 0 into a reduced temporary image, pass 1 composites it over the source.
class TwoPassEffect : public PostEffect {
  SKY_COMPONENT(TwoPassEffect, PostEffect)
 public:
  std::shared_ptr<Material> material;
  int reducedW = 0, reducedH = 0;
  void OnRenderImage(RenderTexture* src, RenderTexture* dst) override {
    static const int blurTex = Shader::PropertyToID("_BlurTex");
    RenderTexture* small = RenderTexture::GetTemporary(Screen::width() / 4, Screen::height() / 4);
    reducedW = small->width();
    reducedH = small->height();
    Graphics::Blit(src, small, material.get(), 0);
    material->SetTexture(blurTex, small);
    Graphics::Blit(src, dst, material.get(), 1);
    RenderTexture::ReleaseTemporary(small);
  }
};
SKY_REGISTER(TwoPassEffect) {}

TEST_F(RenderTest, PostEffectsChainThroughTemporaryImagesAndMultiPassShaders) {
  BuildScene();
  // One simple effect: grayscale.
  auto* tint = camera_->gameObject()->AddComponent<ColorTintEffect>();
  tint->grayscale = true;
  tint->amount = 0;
  Step();
  Picture gray = Shot("grayscale");
  Rgb c = gray.AroundScreen(camera_->WorldToScreenPoint(Vec3(0, 1, 0)), 2);
  EXPECT_NEAR(c.r, c.g, 0.03f);
  EXPECT_NEAR(c.g, c.b, 0.03f);
  EXPECT_EQ(RenderTexture::temporaryInUse(), 0);
  tint->SetEnabled(false);

  // A shader file with two passes: pass 0 paints the material's colour, pass 1
  // keeps the left half of the picture and shows _BlurTex on the right.
  fs::path root = fs::temp_directory_path() / ("skyramp_render_" + std::to_string(::getpid()));
  fs::create_directories(root / "shaders");
  std::ofstream(root / "shaders/split.json") << R"({"passes": [
    {"name": "Paint", "fragment": ["uniform vec4 _Paint;", "uniform float _Distance;",
                                   "void main() { fragColor = vec4(_Paint.rgb * _Distance, 1.0); }"]},
    {"name": "Composite", "fragment": ["uniform sampler2D _BlurTex;",
      "void main() { fragColor = uv.x < 0.5 ? texture(_MainTex, uv) : texture(_BlurTex, uv); }"]}]})";
  Assets::SetContentRoot(root.string());
  auto shader = Shader::Find("split");
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->passCount(), 2);
  auto* fx = camera_->gameObject()->AddComponent<TwoPassEffect>();
  fx->material = std::make_shared<Material>(shader);
  fx->material->SetColor("_Paint", Color(0, 1, 0, 1));
  fx->material->SetFloat("_Distance", 0.5f);
  Step();
  Picture split = Shot("two_pass");
  EXPECT_EQ(fx->reducedW, 120);
  EXPECT_EQ(fx->reducedH, 67);
  Rgb right = split.Mean(0.7f, 0.3f, 0.9f, 0.7f);
  EXPECT_NEAR(right.r, 0, 0.02f);
  EXPECT_NEAR(right.g, 0.5f, 0.03f);
  Rgb left = split.Mean(0.05f, 0.0f, 0.45f, 0.08f);  // the sky, untouched
  EXPECT_GT(left.b, left.r + 0.1f);
  EXPECT_EQ(RenderTexture::temporaryInUse(), 0);
  EXPECT_TRUE(render_->lastError().empty()) << render_->lastError();
  fs::remove_all(root);
}

TEST_F(RenderTest, BrokenContentIsReportedOnceAndTheFrameGoesOn) {
  BuildScene();
  log::Capture capture;
  // An unknown mesh name, and a mesh drawn with a post-effect shader.
  Shape("Typo", "cubee", Vec3(3, 1, 0), Vec3(1), Lit(Color::White()));
  auto wrong = Material::Create("Hidden/Grayscale");
  wrong->name = "wrong";
  cube_->SetSharedMaterial(wrong);
  Step(3);
  EXPECT_TRUE(capture.Contains("'Typo': unknown mesh \"cubee\""));
  EXPECT_TRUE(capture.Contains("material 'wrong' uses the post-effect shader"));
  int said = 0;
  for (auto& l : capture.lines()) said += l.find("cubee") != std::string::npos;
  EXPECT_EQ(said, 1);
  // The cube shows loud magenta; the rest of the scene still draws.
  Picture p = Shot("broken");
  Rgb c = p.AroundScreen(camera_->WorldToScreenPoint(Vec3(0, 1, 0)), 2);
  EXPECT_GT(c.r, 0.6f);
  EXPECT_GT(c.b, 0.6f);
  EXPECT_LT(c.g, 0.3f);
  Rgb top = p.Mean(0.05f, 0.0f, 0.95f, 0.08f);
  EXPECT_GT(top.b, top.r + 0.1f);
}

// LOW's scene keeps to a number of lines however tall the frame: a 1080-line
// window draws what a 720-line one draws, scaled up further, and still fills
// the frame. Below the limit the fraction holds.
TEST_F(RenderTest, LowKeepsTheScenesLinesWhateverTheFrameSize) {
  BuildScene();
  QualitySettings::SetQualityLevel(0);
  const QualitySettings::Level low = QualitySettings::CurrentLevel();
  ASSERT_GT(low.sceneLines, 0);
  struct Case {
    int w, h, sceneW, sceneH;
  } cases[] = {
      {480, 270, static_cast<int>(std::lround(480 * low.sceneScale)), static_cast<int>(std::lround(270 * low.sceneScale))},
      {1280, 720, 704, 396},
      {1920, 1080, 704, 396},
      {1080, 1920, 223, 396},  // a portrait window keeps to the same lines
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Screen::SetResolution(c.w, c.h, false);
    Step();
    EXPECT_EQ(render_->stats().sceneWidth, c.sceneW);
    EXPECT_EQ(render_->stats().sceneHeight, c.sceneH);
    EXPECT_LE(render_->stats().sceneHeight, low.sceneLines);
    Picture p = Shot("scene_lines");
    ASSERT_EQ(p.w, c.w);
    EXPECT_GT(p.Mean(0.0f, 0.0f, 1.0f, 0.04f).b, 0.6f);  // sky along the top edge
    Rgb cube = p.AroundScreen(camera_->WorldToScreenPoint(Vec3(0, 1, 0)), 3);
    EXPECT_GT(cube.r, 2.5f * cube.g);
  }
  EXPECT_TRUE(render_->lastError().empty()) << render_->lastError();
}

// A scene of pictures only (the splash) goes straight into the frame at its
// full size, with no image of its own to copy up and no multisampling; once
// a mesh comes, LOW draws the scene at its fraction again.
TEST_F(RenderTest, ASceneWithNoMeshDrawsStraightIntoTheFrame) {
  BuildScene();
  for (MeshRenderer* r : std::vector<MeshRenderer*>(MeshRenderer::enabledRenderers())) GameObject::Destroy(r->gameObject());
  Step();
  for (int level : {0, 2}) {
    SCOPED_TRACE(level);
    QualitySettings::SetQualityLevel(level);
    Step();
    EXPECT_EQ(render_->stats().sceneWidth, 480);
    EXPECT_EQ(render_->stats().sceneHeight, 270);
    EXPECT_EQ(render_->stats().samples, 0);
    Picture p = Shot("no_mesh");
    EXPECT_GT(p.Mean(0.0f, 0.0f, 1.0f, 0.1f).b, 0.6f);  // the sky still fills the top
  }
  QualitySettings::SetQualityLevel(0);
  Shape("Box", "cube", Vec3(0, 1, 0), Vec3(2), Lit(Color(0.85f, 0.08f, 0.06f)));
  Step();
  EXPECT_LT(render_->stats().sceneWidth, 480);
}

// The mipmaps a software rasteriser gets from the processor are the ones the
// driver would have made.
TEST_F(RenderTest, MipmapsBuiltOnTheProcessorMatchTheDriversOwn) {
  auto tex = Texture::Create(64, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = &tex->pixels[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4];
      p[0] = static_cast<uint8_t>((x * 37 + y * 11) & 255);
      p[1] = static_cast<uint8_t>(((x ^ y) & 1) * 255);
      p[2] = static_cast<uint8_t>(y * 8);
      p[3] = static_cast<uint8_t>(255 - x * 3);
    }
  std::vector<std::vector<uint8_t>> levels[2];
  for (int cpu : {0, 1}) {
    gl::SetMipmapsOnProcessor(cpu == 1);
    tex->Apply();
    glBindTexture(GL_TEXTURE_2D, gl::TextureName(*tex));
    for (int lod = 1, w = 32, h = 16; lod <= 6; ++lod, w = std::max(1, w / 2), h = std::max(1, h / 2)) {
      std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
      glGetTexImage(GL_TEXTURE_2D, lod, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
      levels[cpu].push_back(std::move(px));
    }
  }
  gl::SetMipmapsOnProcessor(SystemInfo::IsSoftwareRasteriser(window_->rendererName()));
  for (size_t lod = 0; lod < levels[0].size(); ++lod) {
    SCOPED_TRACE(lod + 1);
    ASSERT_EQ(levels[0][lod].size(), levels[1][lod].size());
    int worst = 0;
    for (size_t i = 0; i < levels[0][lod].size(); ++i)
      worst = std::max(worst, std::abs(static_cast<int>(levels[0][lod][i]) - static_cast<int>(levels[1][lod][i])));
    EXPECT_LE(worst, 1);
  }
}

// The world far below the course (land, skyline, clouds) is drawn past the
// camera's view distance, on every quality level, and always behind what
// the rest of the scene draws: LOW's short view trims the track's
// surroundings, never the silhouette of the world.
TEST_F(RenderTest, FarRenderersOutliveTheViewDistanceAndStayBehindTheRest) {
  for (int level : {2, 0}) {
    SCOPED_TRACE(level);
    QualitySettings::SetQualityLevel(level);
    BuildScene();
    RenderSettings::fog = false;
    camera_->transform()->SetPosition(Vec3(0, 2, -11));
    camera_->transform()->LookAt(Vec3(0, 2, 0));
    camera_->farClipPlane = 60;
    cube_->gameObject()->SetActive(false);
    for (const char* n : {"Ground", "Ramp"}) GameObject::Find(n)->SetActive(false);
    // Far past the view distance: the far one shows, the other is cut.
    Shape("FarGreen", "cube", Vec3(-150, 2, 400), Vec3(60), Lit(Color(0.1f, 0.8f, 0.1f)))->far = true;
    Shape("CutYellow", "cube", Vec3(150, 2, 400), Vec3(60), Lit(Color(0.9f, 0.9f, 0.1f)));
    // A far mesh nearer the camera than an ordinary one still stays behind it.
    Shape("FarNear", "cube", Vec3(0, 2, 20), Vec3(8, 8, 1), Lit(Color(0.1f, 0.8f, 0.1f)))->far = true;
    Shape("RedBehind", "cube", Vec3(0, 2, 40), Vec3(4), Lit(Color(0.85f, 0.08f, 0.06f)));
    Step(2);
    Picture p = Shot("far-layer-" + std::to_string(level));
    Rgb far = p.AroundScreen(camera_->WorldToScreenPoint(Vec3(-150, 2, 370)), 3);
    EXPECT_GT(far.g, 2 * far.r);
    EXPECT_GT(far.g, 2 * far.b);
    Rgb cut = p.AroundScreen(camera_->WorldToScreenPoint(Vec3(150, 2, 370)), 3);
    EXPECT_GT(cut.b, cut.r + 0.05f) << "sky, not the cube past the view distance";
    Rgb front = p.AroundScreen(camera_->WorldToScreenPoint(Vec3(0, 2, 38)), 2);
    EXPECT_GT(front.r, 2 * front.g);
    Rgb around = p.AroundScreen(camera_->WorldToScreenPoint(Vec3(3.5f, 4.5f, 19.5f)), 1);
    EXPECT_GT(around.g, 2 * around.r) << "the far mesh round the red cube";
    EXPECT_TRUE(render_->lastError().empty()) << render_->lastError();
    engine->NewScene("Test");
  }
}

// A sky material's picture lies over its gradient above the horizon (clouds
// and stars) and leaves the ground below it alone.
TEST_F(RenderTest, SkyDomePictureCoversTheGradientAboveTheHorizonOnly) {
  BuildScene();
  RenderSettings::fog = false;
  for (const char* n : {"Ground", "Ramp", "Red"}) GameObject::Find(n)->SetActive(false);
  camera_->transform()->SetPosition(Vec3(0, 2, 0));
  camera_->transform()->LookAt(Vec3(0, 2, 10));
  Step(1);
  Rgb plainTop = Shot("dome-off").Mean(0.1f, 0.0f, 0.9f, 0.1f);
  sky_->SetTexture("_MainTex", Texture::Create(4, 4, Color(1, 0, 1, 1)));
  Step(1);
  Picture p = Shot("dome-on");
  Rgb top = p.Mean(0.1f, 0.0f, 0.9f, 0.1f), bottom = p.Mean(0.1f, 0.9f, 0.9f, 1.0f);
  EXPECT_GT(top.r, 0.8f);
  EXPECT_LT(top.g, 0.2f);
  EXPECT_GT(top.b, 0.8f);
  EXPECT_LT(plainTop.r, 0.5f);
  EXPECT_GT(bottom.g, 0.2f) << "the ground colour, not the dome";
  EXPECT_LT(bottom.b, 0.6f);
}

}  // namespace
}  // namespace sky
