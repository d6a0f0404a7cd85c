// Rendering cost of a sample level: a few hundred objects, ground, ramps, a
// vehicle, particles, sky and fog, at 1280×720 on SDL's offscreen driver.
//
//   BM_SubmitFrame/<level>: main-thread CPU time to build and submit one frame
//     (the GPU work — llvmpipe's threads — is waited for outside the timing).
//   BM_FrameRate/0: whole frames on LOW, including the rasteriser, with
//     LP_NUM_THREADS=2 (set below unless the caller set it): see the fps counter.
//   BM_LevelFrameRate/<level>: whole frames as the gameplay scene draws them:
//     anti-aliasing off, the chase camera's colour grade and motion blur (which
//     draws on HIGH only), the camera on the move so the blur has a direction.
//   BM_ParticleLook/<look>: whole frames on LOW with a full particle budget of
//     pieces in view: 0 the additive soft dots, 1 the finish's confetti (own
//     colour, turn, aspect and flutter, alpha blended and sorted).
//
// SKYRAMP_BENCH_SHOTS=<folder> also saves each measured level's picture there
// (frame_LOW.png, ...), so a speed-up can be checked for what it costs the look.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <time.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "cameras/color_correction_effect.h"
#include "cameras/fast_motion_blur.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/math/primitives.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_service.h"
#include "platform/render/render_settings.h"
#include "platform/render/window.h"

namespace sky {
namespace {

struct Bench {
  std::unique_ptr<Window> window;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<RenderService> render;
  Camera* camera = nullptr;

  Bench() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Assets::SetContentRoot(SKY_CONTENT_DIR);  // the motion blur's shader
    std::string err;
    WindowOptions o;
    o.width = 1280;
    o.height = 720;
    o.hidden = true;
    window = Window::Open(o, err);
    if (!window) {
      fprintf(stderr, "no window: %s\n", err.c_str());
      std::exit(1);
    }
    QualitySettings::SetVSyncCount(0);
    engine = std::make_unique<Engine>();
    engine->NewScene("Bench");
    Build();
    render = std::make_unique<RenderService>(*window);
    engine->AddService(render.get());
  }

  static std::shared_ptr<Material> Lit(Color c) {
    auto m = Material::Create("Standard");
    m->SetColor("_Color", c);
    m->SetFloat("_Glossiness", 0.3f);
    return m;
  }
  static void Shape(const char* mesh, Vec3 pos, Vec3 scale, Vec3 euler, std::shared_ptr<Material> m, Transform* parent = nullptr) {
    GameObject* g = GameObject::Create(mesh, parent);
    g->transform()->SetLocalPosition(pos);
    g->transform()->SetLocalScale(scale);
    g->transform()->SetLocalEulerAngles(euler);
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->SetSharedMaterial(std::move(m));
  }

  void Build() {
    auto sky = Material::Create("Skybox/Gradient");
    sky->SetColor("_SkyTopColor", Color(0.16f, 0.38f, 0.82f));
    sky->SetColor("_SkyHorizonColor", Color(0.78f, 0.86f, 0.95f));
    RenderSettings::skybox = sky;
    RenderSettings::fog = true;
    RenderSettings::fogColor = Color(0.78f, 0.86f, 0.95f);
    RenderSettings::fogDensity = 0.006f;

    GameObject* cg = GameObject::Create("Main Camera");
    cg->tag = "MainCamera";
    cg->transform()->SetPosition(Vec3(0, 5, -14));
    cg->transform()->LookAt(Vec3(0, 1, 20));
    camera = cg->AddComponent<Camera>();
    GameObject* lg = GameObject::Create("Sun");
    lg->transform()->SetEulerAngles(Vec3(50, 30, 0));
    lg->AddComponent<Light>();

    Shape("plane", Vec3(0, 0, 100), Vec3(40, 1, 40), Vec3(0), Lit(Color(0.42f, 0.55f, 0.3f)));
    std::shared_ptr<Material> palette[] = {Lit(Color(0.85f, 0.1f, 0.08f)), Lit(Color(0.2f, 0.4f, 0.85f)),
                                           Lit(Color(0.9f, 0.75f, 0.2f)), Lit(Color(0.6f, 0.6f, 0.62f))};
    const char* shapes[] = {"cube", "sphere", "cylinder", "capsule"};
    // A track of ramps down the middle, props and pillars on both sides.
    for (int i = 0; i < 20; ++i)
      Shape("cube", Vec3(0, 1.2f, 10.0f + static_cast<float>(i) * 18), Vec3(6, 0.5f, 10), Vec3(-12, 0, 0), palette[3]);
    for (int i = 0; i < 300; ++i) {
      float side = (i % 2) ? 1.0f : -1.0f;
      Vec3 p(side * (8 + static_cast<float>((i * 37) % 30)), 1, static_cast<float>((i * 53) % 360));
      Shape(shapes[i % 4], p, Vec3(1.5f), Vec3(0, static_cast<float>(i * 17), 0), palette[i % 4]);
    }
    GameObject* car = GameObject::Create("Car");
    car->transform()->SetPosition(Vec3(0, 0.3f, -4));
    Shape("car_body", Vec3(0), Vec3(1), Vec3(0), palette[0], car->transform());
    for (float x : {-0.85f, 0.85f})
      for (float z : {-1.3f, 1.35f}) Shape("wheel", Vec3(x, 0.35f, z), Vec3(0.7f), Vec3(0), palette[3], car->transform());
    for (float x : {-0.5f, 0.5f}) {
      GameObject* pg = GameObject::Create("Exhaust", car->transform());
      pg->SetActive(false);
      pg->transform()->SetLocalPosition(Vec3(x, 0.4f, -2.2f));
      pg->transform()->SetLocalEulerAngles(Vec3(0, 180, 0));
      auto* ps = pg->AddComponent<ParticleSystem>();
      ps->emissionRate = 150;
      ps->startSpeed = 4;
      ps->startLifetime = 1;
      ps->startColor = Color(1, 0.6f, 0.1f, 1);
      pg->SetActive(true);
    }
  }

  void Frame() { engine->Frame(1.0f / 60.0f); }
};

// CPU time of the whole process (the rasteriser's threads included), seconds:
// the work a frame costs, which a busy machine stretches less than its rate.
double ProcessCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

Bench& B() {
  static Bench b;
  return b;
}

// Whole frames, shown and waited for: the rate, and the CPU of every thread
// (the rasteriser's included) per frame.
template <class F>
void TimeWholeFrames(benchmark::State& state, Bench& b, F frame) {
  double cpu0 = ProcessCpu();
  for (auto _ : state) {
    frame();
    b.window->Present();
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["cpu_ms_all"] = (ProcessCpu() - cpu0) * 1000.0 / static_cast<double>(state.iterations());
}

void BM_SubmitFrame(benchmark::State& state) {
  Bench& b = B();
  QualitySettings::SetQualityLevel(static_cast<int>(state.range(0)));
  for (int i = 0; i < 5; ++i) b.Frame();
  glFinish();
  for (auto _ : state) {
    b.Frame();
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
  }
  state.SetLabel(QualitySettings::names()[static_cast<size_t>(state.range(0))] + ", " +
                 std::to_string(b.render->stats().meshesDrawn) + " meshes, " +
                 std::to_string(b.render->stats().drawCalls) + " draws, " +
                 std::to_string(b.render->stats().particlesDrawn) + " particles");
}
BENCHMARK(BM_SubmitFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_FrameRate(benchmark::State& state) {
  Bench& b = B();
  QualitySettings::SetQualityLevel(static_cast<int>(state.range(0)));
  for (int i = 0; i < 5; ++i) b.Frame();
  if (const char* dir = std::getenv("SKYRAMP_BENCH_SHOTS"))
    b.window->SaveScreenshot(std::string(dir) + "/frame_" + QualitySettings::names()[static_cast<size_t>(state.range(0))] +
                             ".png");
  TimeWholeFrames(state, b, [&] { b.Frame(); });
  state.SetLabel(QualitySettings::names()[static_cast<size_t>(state.range(0))]);
}
BENCHMARK(BM_FrameRate)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LevelFrameRate(benchmark::State& state) {
  Bench& b = B();
  int level = static_cast<int>(state.range(0));
  GameObject* cam = b.camera->gameObject();
  auto* grade = cam->AddComponent<ColorCorrectionEffect>();
  auto* blur = cam->AddComponent<FastMotionBlur>();
  QualitySettings::SetQualityLevel(level);
  QualitySettings::SetAntiAliasing(0);  // as the gameplay scene runs
  Transform* t = cam->transform();
  Vec3 home = t->position();
  int frame = 0;
  auto step = [&] {
    // Half a metre back and forth along the view: a chase camera's motion.
    t->SetPosition(home + Vec3(0, 0, (frame++ % 2) ? 0.5f : 0.0f));
    b.Frame();
  };
  for (int i = 0; i < 5; ++i) step();
  if (const char* dir = std::getenv("SKYRAMP_BENCH_SHOTS"))
    b.window->SaveScreenshot(std::string(dir) + "/level_" + QualitySettings::names()[static_cast<size_t>(level)] + ".png");
  TimeWholeFrames(state, b, step);
  t->SetPosition(home);
  GameObject::Destroy(blur);
  GameObject::Destroy(grade);
  b.Frame();
  state.SetLabel(QualitySettings::names()[static_cast<size_t>(level)] + (FastMotionBlur::Active() ? ", motion blur" : ""));
}
BENCHMARK(BM_LevelFrameRate)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParticleLook(benchmark::State& state) {
  Bench& b = B();
  bool confetti = state.range(0) == 1;
  // Emitted with HIGH's budget (the exhausts fill LOW's), then drawn on LOW:
  // LOW's budget of pieces, on the floor we ship for.
  QualitySettings::SetQualityLevel(2);
  const int kPieces = 200;
  GameObject* g = GameObject::Create("Pieces");
  g->SetActive(false);
  g->transform()->SetPosition(Vec3(0, 4, 8));
  auto* ps = g->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->seed = 9;
  ps->startSpeed = 0;
  ps->startLifetime = 1e6f;
  ps->endColor = Color(1, 1, 1, 1);
  ps->emitRadius = 6;
  ps->startSize = 0.35f;
  ps->maxParticles = kPieces;
  if (confetti) {
    ps->palette = {Color(0.95f, 0.16f, 0.2f), Color(1, 0.84f, 0.1f), Color(0.16f, 0.78f, 0.3f), Color(0.18f, 0.46f, 1)};
    ps->rotationVariation = 180;
    ps->angularSpeedVariation = 260;
    ps->aspect = 1.8f;
    ps->flutterRate = 1.4f;
    ps->flutterVariation = 0.5f;
    ps->material = Assets::Load<Material>("materials/confetti_paper.json");
  } else {
    ps->startColor = Color(1, 0.9f, 0.3f, 1);
    ps->material = Assets::Load<Material>("materials/confetti.json");
  }
  g->SetActive(true);
  ps->Emit(kPieces);
  QualitySettings::SetQualityLevel(0);
  for (int i = 0; i < 5; ++i) b.Frame();
  if (const char* dir = std::getenv("SKYRAMP_BENCH_SHOTS"))
    b.window->SaveScreenshot(std::string(dir) + "/particles_" + (confetti ? "confetti" : "dots") + ".png");
  TimeWholeFrames(state, b, [&] { b.Frame(); });
  state.SetLabel(std::string(confetti ? "confetti, " : "dots, ") + std::to_string(b.render->stats().particlesDrawn) +
                 " particles");
  GameObject::Destroy(g);
  b.Frame();
}
BENCHMARK(BM_ParticleLook)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace sky

int main(int argc, char** argv) {
  setenv("LP_NUM_THREADS", "2", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
