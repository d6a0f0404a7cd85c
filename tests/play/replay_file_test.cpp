// The replay file: what is written reads back the same, a damaged or newer
// file is refused with a message (and a damaged one moved aside), and a best
// run is only replaced by a quicker win.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>
#include <fstream>
#include <iterator>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "play/replay_file.h"
#include "play/replay_session.h"
#include "play/replay_viewer.h"
#include "support/engine_fixture.h"

namespace fs = std::filesystem;

namespace {

// Depends on the step count alone, so two calls with the same count give equal runs and a test can
// tell runs apart by steps(). The patterns need length: nitro covers steps 201 to 259, the
// handbrake is pulled at step 300 only, and the odd steering value sits at step 350, so a run of
// 100 steps holds none of these.
replay::Run SampleRun(uint32_t steps = 400) {
  replay::Run r;
  r.gameVersion = "9.8.7";
  r.seed = 0x1234567890abcdefull;
  r.mode = 1;
  r.level = 13;
  r.vehicle = 4;
  r.env = 2;
  r.fixedDeltaTime = 0.02f;
  r.unlockedBefore = 14;
  r.outcome = replay::Outcome::Win;
  r.seconds = 61.5f;
  r.coins = 1507;
  r.trajectoryHash = 0xfeedface12345678ull;
  for (uint32_t i = 0; i < steps; ++i) {
    sky::DriverInputs in;
    in.gas = i % 50 < 40 ? 1.0f : 0.0f;
    // The remainder picks the direction: 0 to 9 steers left at -1, 81 to 89 right at 1, and the
    // rest is straight. Step 350 has remainder 80, so it would be 0 without the override below.
    in.steer = i % 90 < 10 ? -1.0f : i % 90 > 80 ? 1.0f : 0.0f;
    in.nos = i > 200 && i < 260 ? 1.0f : 0.0f;
    in.handbrake = i == 300 ? 10.0f : 0.0f;
    if (i == 350) in.steer = 0.37f;  // not a button value: written out in full
    r.inputs.push_back(in);
    // One check byte per step, cut to 8 bits: step 37 gives 259, stored as 3.
    r.checks.push_back(static_cast<uint8_t>(i * 7));
  }
  r.events = {{0, 0, replay::EventKind::SkipStart}, {12, 1, replay::EventKind::BrakeDown},
              {30, 0, replay::EventKind::BrakeUp}, {250, 1, replay::EventKind::Retry}};
  return r;
}

// A file that cannot be opened gives an empty vector, not an error, so callers check for emptiness
// where it matters.
std::vector<uint8_t> Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TempDir {
  fs::path path;
  TempDir() {
    static int n = 0;
    // The process id keeps parallel test runs apart and the counter keeps folders within one run
    // apart. The folder is cleared first because an earlier process may have had the same id and
    // left files behind.
    path = fs::temp_directory_path() / ("skyramp-replay-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

}  // namespace

TEST(ReplayFile, ReadsBackWhatWasWritten) {
  // The default 400 steps reach past step 350, so the run includes a steering value that is not a
  // plain button state.
  replay::Run r = SampleRun();
  std::vector<uint8_t> bytes = replay::Encode(r);
  replay::ReadResult back = replay::Decode(bytes.data(), bytes.size());
  ASSERT_TRUE(back.ok()) << back.message;
  const replay::Run& b = back.run;
  EXPECT_EQ(b.gameVersion, r.gameVersion);
  EXPECT_EQ(b.seed, r.seed);
  EXPECT_EQ(std::make_tuple(b.mode, b.level, b.vehicle, b.env, b.unlockedBefore, b.coins),
            std::make_tuple(r.mode, r.level, r.vehicle, r.env, r.unlockedBefore, r.coins));
  // Floats are compared exactly here and below: a format that rounded them would fail.
  EXPECT_EQ(b.fixedDeltaTime, r.fixedDeltaTime);
  EXPECT_EQ(b.outcome, r.outcome);
  EXPECT_EQ(b.seconds, r.seconds);
  EXPECT_EQ(b.trajectoryHash, r.trajectoryHash);
  // SampleRun leaves this field alone, so it is compared with the constant.
  EXPECT_EQ(b.physicsVersion, replay::kPhysicsVersion);
  // Must stop the test on a mismatch, since the loop indexes both lists by the length of one.
  ASSERT_EQ(b.inputs.size(), r.inputs.size());
  for (size_t i = 0; i < r.inputs.size(); ++i) {
    const sky::DriverInputs &x = b.inputs[i], &y = r.inputs[i];
    ASSERT_EQ(std::make_tuple(x.gas, x.brake, x.handbrake, x.steer, x.nos),
              std::make_tuple(y.gas, y.brake, y.handbrake, y.steer, y.nos))
        << "step " << i;
  }
  EXPECT_EQ(b.events, r.events);
  EXPECT_EQ(b.checks, r.checks);
  // Held buttons cost a few bytes per change, not per step: the check bytes
  // are most of the file.
  EXPECT_LT(bytes.size(), r.checks.size() + 400);
}

TEST(ReplayFile, RefusesDamagedAndNewerFiles) {
  const std::vector<uint8_t> good = replay::Encode(SampleRun());
  struct Case {
    const char* what;
    // Edits a copy of the good bytes in place, and may also change its length.
    std::function<void(std::vector<uint8_t>&)> damage;
    replay::ReadError expected;
  };
  // Byte 0 belongs to the magic and byte 8 holds the format version. The last case changes the
  // version and repairs nothing else, yet expects NewerFormat, so Decode has to judge the version
  // before the integrity of the rest; otherwise players would be told that a newer file is
  // corrupt.
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }, replay::ReadError::NotAReplay},
      {"another kind of file", [](auto& b) { b[0] = '{'; }, replay::ReadError::NotAReplay},
      {"cut after the magic", [](auto& b) { b.resize(9); }, replay::ReadError::Truncated},
      {"cut in the header", [](auto& b) { b.resize(30); }, replay::ReadError::Corrupt},
      {"cut in the inputs", [](auto& b) { b.resize(b.size() / 2); }, replay::ReadError::Corrupt},
      {"last byte lost", [](auto& b) { b.pop_back(); }, replay::ReadError::Corrupt},
      {"one bit flipped", [](auto& b) { b[b.size() / 3] ^= 0x10; }, replay::ReadError::Corrupt},
      {"newer format", [](auto& b) { b[8] = static_cast<uint8_t>(replay::kFormatVersion + 1); },
       replay::ReadError::NewerFormat},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that damage does not add up from one to the next.
    std::vector<uint8_t> b = good;
    c.damage(b);
    replay::ReadResult r = replay::Decode(b.data(), b.size());
    EXPECT_EQ(r.error, c.expected) << c.what << ": " << r.message;
    EXPECT_FALSE(r.message.empty()) << c.what;
  }
  // The newer format is named as such, for the player.
  std::vector<uint8_t> newer = good;
  newer[8] = 99;
  EXPECT_NE(replay::Decode(newer.data(), newer.size()).message.find("newer game"), std::string::npos);
}

TEST(ReplayFile, ADamagedFileIsMovedAsideAndANewerOneKept) {
  TempDir dir;
  fs::path damaged = dir.path / "a.skyreplay", newer = dir.path / "b.skyreplay";
  std::vector<uint8_t> good = replay::Encode(SampleRun());
  {
    // Only the first 100 bytes are written. The stream is a temporary, closed at the end of the
    // statement, so the data is on file before ReadFile looks at it.
    std::ofstream(damaged, std::ios::binary).write(reinterpret_cast<const char*>(good.data()), 100);
    std::vector<uint8_t> n = good;
    n[8] = 99;
    std::ofstream(newer, std::ios::binary).write(reinterpret_cast<const char*>(n.data()), static_cast<long>(n.size()));
  }
  // Unlike Decode, ReadFile acts on the disk: a damaged file is renamed by adding ".damaged" to
  // its full name.
  replay::ReadResult r = replay::ReadFile(damaged.string());
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.message.find("moved aside"), std::string::npos) << r.message;
  EXPECT_FALSE(fs::exists(damaged));
  EXPECT_TRUE(fs::exists(damaged.string() + ".damaged"));
  // A newer game's file is not ours to move: it stays for that game.
  EXPECT_EQ(replay::ReadFile(newer.string()).error, replay::ReadError::NewerFormat);
  EXPECT_TRUE(fs::exists(newer));
}

TEST(ReplayFile, WritingReplacesWholeOrNotAtAll) {
  TempDir dir;
  // TempDir does not make "sub", so WriteFile has to create the missing parent folder itself.
  fs::path p = dir.path / "sub" / "run.skyreplay";
  // WriteFile returns an error message, and an empty one means success.
  ASSERT_EQ(replay::WriteFile(p.string(), SampleRun(100)), "");
  std::vector<uint8_t> first = Bytes(p);
  ASSERT_EQ(replay::WriteFile(p.string(), SampleRun(300)), "");
  EXPECT_EQ(replay::ReadFile(p.string()).run.steps(), 300u);
  // The new content goes through a neighbour named ".writing", which must not remain after success
  // or, as checked further down, after failure.
  EXPECT_FALSE(fs::exists(p.string() + ".writing"));
  // A target that cannot be replaced (a folder in its place) leaves it as it was.
  fs::path blocked = dir.path / "blocked.skyreplay";
  // The folder is given content because an empty one could be easier to replace.
  fs::create_directories(blocked / "inside");
  EXPECT_NE(replay::WriteFile(blocked.string(), SampleRun(100)), "");
  EXPECT_TRUE(fs::is_directory(blocked / "inside"));
  EXPECT_FALSE(fs::exists(blocked.string() + ".writing"));
  EXPECT_FALSE(first.empty());
}

TEST(ReplayFile, OnlyAQuickerWinBecomesTheBest) {
  sky::log::SetEcho(false);
  TempDir dir;
  // A static setting shared by the whole process; it is cleared at the end so that later tests do
  // not write into a deleted folder.
  ReplaySession::folder = dir.path.string();
  // Every run made here carries the same 61.5 seconds from SampleRun, so the step count alone
  // decides which win is quicker.
  auto win = [](uint32_t steps, replay::Outcome o = replay::Outcome::Win) {
    replay::Run r = SampleRun(steps);
    r.outcome = o;
    return r;
  };
  // Mode, level and vehicle must match those set in SampleRun, or the test would watch a path that
  // Keep does not write.
  std::string best = ReplaySession::BestPath(1, 13, 4);
  struct Step {
    const char* what;
    replay::Run run;
    uint32_t bestAfter;  // 0: no best
  };
  // The order matters: each row is judged against the best left by the rows before it. The last
  // row has the fewest steps, so it shows that outcome counts before speed.
  const Step steps[] = {
      {"a failed run is no best", win(200, replay::Outcome::Fail), 0},
      {"the first win is", win(500), 500},
      {"a slower win is not", win(600), 500},
      {"a quicker win is", win(450), 450},
      {"an unfinished run is not", win(100, replay::Outcome::None), 450},
  };
  for (const Step& s : steps) {
    // Empty means no error, not a new best: runs that are turned down as best return it too.
    EXPECT_EQ(ReplaySession::Keep(s.run), "") << s.what;
    // The last run is replaced each time, whatever its outcome.
    EXPECT_EQ(replay::ReadFile(ReplaySession::LastPath()).run.steps(), s.run.steps()) << s.what;
    if (s.bestAfter == 0)
      EXPECT_FALSE(fs::exists(best)) << s.what;
    else
      EXPECT_EQ(replay::ReadFile(best).run.steps(), s.bestAfter) << s.what;
  }
  // A damaged best is moved aside and the next win takes its place.
  fs::resize_file(best, 50);
  // 700 steps would lose to the old best of 450, so it can only win because that file is no longer
  // readable.
  EXPECT_EQ(ReplaySession::Keep(win(700)), "");
  EXPECT_EQ(replay::ReadFile(best).run.steps(), 700u);
  EXPECT_TRUE(fs::exists(best + ".damaged"));
  ReplaySession::folder.clear();
}

TEST(ReplayFile, AnotherPhysicsSaysSo) {
  replay::Run r = SampleRun(10);
  EXPECT_EQ(replay::CompatibilityNote(r), "");
  // An untouched run carries the current version and gets no note; one version off is enough to
  // get one.
  r.physicsVersion = replay::kPhysicsVersion + 1;
  EXPECT_NE(replay::CompatibilityNote(r).find("physics version"), std::string::npos);
}

// The viewer's pause, one-step and speeds work on the frame's time: a paused
// replay simulates nothing, a step is one physics step of game time whatever
// the level's slow motion, and the speeds scale the frame.
class ReplayViewerTest : public sky::test::EngineTest {};

TEST_F(ReplayViewerTest, PauseStepAndSpeedShapeTheFrameTime) {
  EXPECT_FLOAT_EQ(ReplayViewer::FrameTime(0.016f), 0.016f);  // no viewer: the real time
  auto* v = sky::GameObject::Create("Viewer")->AddComponent<ReplayViewer>();
  struct Case {
    float speed;
    bool paused;
    bool step;
    float timeScale;
    float expected;
  };
  const float dt = sky::Time::fixedDeltaTime();
  // Speed scales the frame: 0.016 at 0.25 gives 0.004, and at 4 gives 0.064, with the 0.3 time
  // scale left out. A step is divided by the time scale because the engine multiplies by it later:
  // with a dt of 0.02 and a scale of 0.25 it asks for 0.08, which comes back to 0.02 of game time.
  const Case cases[] = {
      {1, false, false, 1, 0.016f},  {0.25f, false, false, 1, 0.004f}, {4, false, false, 0.3f, 0.064f},
      {1, true, false, 1, 0},        {1, true, true, 1, dt},           {1, true, true, 0.25f, dt / 0.25f},
  };
  for (const Case& c : cases) {
    v->speed = c.speed;
    v->paused = c.paused;
    sky::Time::SetTimeScale(c.timeScale);
    if (c.step) {
      // The key has to be down while a frame runs for the viewer to notice it, and is released
      // afterwards so that the next case starts with a new press.
      sky::Input::SimulateKeyDown(sky::KeyCode::Period);
      Step();
      sky::Input::SimulateKeyUp(sky::KeyCode::Period);
    }
    EXPECT_FLOAT_EQ(ReplayViewer::FrameTime(0.016f), c.expected) << c.speed << " " << c.paused << " " << c.step;
    // A step is taken once.
    if (c.step) {
      // The first FrameTime call used up the step, so the second falls back to the paused 0.
      EXPECT_FLOAT_EQ(ReplayViewer::FrameTime(0.016f), 0);
    }
  }
  // The time scale is static, so the last case's 0.25 is put back to normal.
  sky::Time::SetTimeScale(1);
}
