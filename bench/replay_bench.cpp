// What ghosts and replays cost: one ghost's work per frame (its pose from
// the recording, the transform of its parts), and reading a whole replay.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/mesh_renderer.h"
#include "play/replay_file.h"
#include "play/replay_ghost.h"
#include "play/replay_session.h"

namespace {

// The longest par ghost (a level of about a minute and a half).
std::shared_ptr<replay::Run> LongestPar() {
  std::shared_ptr<replay::Run> best;
  for (int mode = 0; mode < 3; ++mode)
    for (int level = 0; level < 20; ++level) {
      replay::ReadResult r = replay::ReadFile(sky::Assets::Resolve(ReplaySession::ParPath(mode, level)), false);
      if (r.ok() && (!best || r.run.steps() > best->steps())) best = std::make_shared<replay::Run>(r.run);
    }
  return best;
}

void BM_GhostPoseAndTransform(benchmark::State& state) {
  sky::log::SetEcho(false);
  sky::Assets::SetContentRoot(SKY_CONTENT_DIR);
  sky::Engine engine;
  engine.NewScene("Bench");
  auto run = LongestPar();
  if (!run) {
    state.SkipWithError("no par ghosts in the content");
    return;
  }
  // A car as the vehicles are built: a body and four wheels.
  sky::GameObject* car = sky::GameObject::Create("Car");
  for (const char* part : {"Body", "WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
    sky::GameObject* g = sky::GameObject::Create(part, car->transform());
    g->AddComponent<sky::MeshRenderer>()->mesh = part[0] == 'B' ? "car_body" : "wheel";
  }
  ReplayGhost* ghost = ReplayGhost::Create(car, run);
  double step = 0;
  const double steps = run->steps();
  for (auto _ : state) {
    ghost->ShowAt(step);
    step += 0.37;  // a frame between steps, never on one
    if (step > steps) step = 0;
    benchmark::DoNotOptimize(ghost->transform()->position());
  }
}
BENCHMARK(BM_GhostPoseAndTransform);

void BM_ReadReplay(benchmark::State& state) {
  sky::Assets::SetContentRoot(SKY_CONTENT_DIR);
  auto run = LongestPar();
  if (!run) {
    state.SkipWithError("no par ghosts in the content");
    return;
  }
  std::vector<uint8_t> bytes = replay::Encode(*run);
  for (auto _ : state) benchmark::DoNotOptimize(replay::Decode(bytes.data(), bytes.size()).run.inputs.data());
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["steps"] = static_cast<double>(run->steps());
  state.counters["bytes_per_minute"] = bytes.size() / (run->drivenSeconds() / 60.0);
}
BENCHMARK(BM_ReadReplay)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
