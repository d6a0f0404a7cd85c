// Engine core costs: Update dispatch against a plain loop of virtual calls,
// delayed calls and routines per frame, and loading a 1,000-object scene.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/assets.h"
#include "platform/core/codecs.h"
#include "platform/core/component.h"
#include "platform/core/content_loader.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace sky {
namespace {

// Every callback is a single float addition, so the timings are almost entirely the engine's cost
// of reaching it.
class Spinner : public Component {
  SKY_COMPONENT(Spinner, Component)
 public:
  float angle = 0;
  float speed = 1;  // degrees per frame
  void Update() override { angle += speed; }
  void Tick() { angle += 1; }
  // The loop has no exit: a started routine suspends at NextFrame, adds one when resumed and
  // suspends again, so the number of live routines stays constant while a benchmark runs.
  Routine Loop() {
    while (true) {
      angle += 1;
      co_await wait::NextFrame();
    }
  }
};
// The scene from WriteScene names this component and its "speed" field as text, so both strings
// must match the JSON written there.
SKY_REGISTER(Spinner) {
  t.Field("speed", &Spinner::speed);
  t.Method("Tick", &Spinner::Tick);
}

constexpr int kCount = 10000;

// GameObject::Create takes no engine argument, so a World has to exist before a benchmark creates
// its objects.
struct World {
  Engine engine;
  World() {
    log::SetEcho(false);
    engine.NewScene("Bench");
  }
  ~World() { log::SetEcho(true); }
};

void BM_UpdateDispatch(benchmark::State& state) {
  World w;
  for (int i = 0; i < kCount; ++i) GameObject::Create("s")->AddComponent<Spinner>();
  // This untimed frame keeps the one-off first-frame work out of the measured loop.
  w.engine.Frame(0);  // Starts
  for (auto _ : state) w.engine.Frame(0.0f);  // time scale aside, a frame of Updates
  // Counting components instead of frames gives a per-Update cost: a 1 ms frame over 10,000 items
  // is 100 ns each.
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_UpdateDispatch);

// The yardstick: a bare loop of virtual calls over the very same components.
void BM_PlainVirtualLoop(benchmark::State& state) {
  World w;
  std::vector<Component*> comps;
  for (int i = 0; i < kCount; ++i) comps.push_back(GameObject::Create("s")->AddComponent<Spinner>());
  for (auto _ : state) {
    for (Component* c : comps) c->Update();
    // Makes the compiler treat the angle writes as observed, so it can't merge or drop passes of
    // the loop.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainVirtualLoop);

// The fixed cost of a frame without objects, to be subtracted when reading the other frame
// timings.
void BM_EmptyFrame(benchmark::State& state) {
  World w;
  for (auto _ : state) w.engine.Frame(0.0f);
}
BENCHMARK(BM_EmptyFrame);

void BM_PendingDelayedCalls(benchmark::State& state) {
  World w;
  auto* s = GameObject::Create("s")->AddComponent<Spinner>();
  // At 1/60 s per frame, a delay of 1e6 s needs 60 million frames to come due, so the queue stays
  // full and only the cost of waiting is measured.
  for (int i = 0; i < kCount; ++i) s->Invoke(&Spinner::Tick, 1e6f);  // far in the future
  for (auto _ : state) w.engine.Frame(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PendingDelayedCalls);

void BM_DueDelayedCalls(benchmark::State& state) {
  World w;
  auto* s = GameObject::Create("s")->AddComponent<Spinner>();
  for (auto _ : state) {
    // The calls run once and are then used up, so the queue is refilled for each iteration with
    // the clock stopped.
    state.PauseTiming();
    for (int i = 0; i < kCount; ++i) s->Invoke(&Spinner::Tick, 0.0f);
    state.ResumeTiming();
    w.engine.Frame(1.0f / 60);  // all of them run
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_DueDelayedCalls);

void BM_RunningRoutines(benchmark::State& state) {
  World w;
  auto* s = GameObject::Create("s")->AddComponent<Spinner>();
  // Each Loop() call makes a separate coroutine, but all of them add to the same component's
  // angle.
  for (int i = 0; i < kCount; ++i) s->StartCoroutine(s->Loop());
  for (auto _ : state) w.engine.Frame(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_RunningRoutines);

std::string WriteScene(int objects) {
  namespace fs = std::filesystem;
  // A folder of this process's own: two bench runs on one machine must not
  // write each other's scene.
  fs::path dir = fs::temp_directory_path() / ("skyramp-bench-content-" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  nlohmann::json doc;
  doc["objects"] = nlohmann::json::array();
  // Ten groups of a hundred, each with a transform and a component.
  for (int g = 0; g < objects / 100; ++g) {
    nlohmann::json group = {{"name", "Group" + std::to_string(g)}, {"children", nlohmann::json::array()}};
    for (int i = 0; i < 99; ++i)
      group["children"].push_back({{"name", "Item" + std::to_string(i)},
                                   {"position", {i, 0, g}},
                                   {"rotation", {0, i * 3, 0}},
                                   {"components", {{{"type", "Spinner"}, {"speed", 2.5}}}}});
    doc["objects"].push_back(group);
  }
  std::ofstream(dir / "scenes" / "Big.json") << doc.dump(1);
  return dir.string();
}

void BM_LoadScene1000(benchmark::State& state) {
  std::string root = WriteScene(1000);
  Assets::SetContentRoot(root);
  World w;
  for (auto _ : state) {
    if (!w.engine.LoadSceneNow("Big", LoadSceneMode::Single)) state.SkipWithError("load failed");
  }
  // The factor must equal the count passed to WriteScene for the rate to mean objects per second.
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LoadScene1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
