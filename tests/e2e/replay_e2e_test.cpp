// A driven run is recorded beside the progress, and `--headless --replay`
// drives it again from its inputs alone: the same result and the same pose
// hash at every frame rate, the step where a tampered recording parts from
// its run, and a clear refusal of files it cannot play.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "e2e/in_process_game.h"
#include "e2e/run_game.h"
#include "platform/core/scene.h"
#include "platform/store/prefs_store.h"
#include "dev/auto_driver.h"
#include "play/game_action_manager.h"
#include "play/replay_file.h"
#include "play/replay_session.h"
#include "state/database_strings.h"

namespace fs = std::filesystem;
using e2e::RunGameIn;
using e2e::RunResult;

namespace {

std::string Line(const std::string& output, const std::string& prefix) {
  size_t at = output.rfind("\n" + prefix);
  if (at == std::string::npos) return output.rfind(prefix, 0) == 0 ? output.substr(0, output.find('\n')) : "";
  size_t end = output.find('\n', at + 1);
  return output.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

// The result line without its seconds: a frame rate puts the panel's frame
// a fraction of a frame later or earlier, and the line gives real seconds.
std::string WithoutSeconds(const std::string& result) {
  return std::regex_replace(result, std::regex(" seconds=[0-9.]+"), "");
}

struct Recorded {
  fs::path data;
  RunResult run;
  fs::path file() const { return data / "replays" / "last.skyreplay"; }
};

Recorded Record(const std::string& args) {
  Recorded r;
  r.data = e2e::FreshDataDir();
  r.run = RunGameIn(r.data, args);
  return r;
}

struct Case {
  const char* name;
  const char* args;  // the recorded run
  const char* outcome;
};

class ReplayOfARun : public testing::TestWithParam<Case> {};

}  // namespace

TEST_P(ReplayOfARun, DrivesTheSameAtEveryFrameRate) {
  Recorded rec = Record(GetParam().args);
  std::string result = Line(rec.run.output, "result:"), trajectory = Line(rec.run.output, "trajectory:");
  ASSERT_NE(result.find(GetParam().outcome), std::string::npos) << rec.run.output;
  ASSERT_TRUE(fs::exists(rec.file())) << rec.run.output;
  for (const char* fps : {"", "--fps 30", "--fps 144"}) {
    fs::path data = e2e::FreshDataDir();
    RunResult again = RunGameIn(data, std::string(fps) + " --replay " + rec.file().string());
    SCOPED_TRACE(std::string("replayed ") + fps + "\n" + again.output);
    EXPECT_EQ(Line(again.output, "trajectory:"), trajectory);
    EXPECT_NE(Line(again.output, "replay:").find("as recorded"), std::string::npos);
    if (*fps == 0)
      EXPECT_EQ(again.last, result);
    else
      EXPECT_EQ(WithoutSeconds(again.last), WithoutSeconds(result));
    // Watching a run keeps nothing: no progress, no replay of its own.
    EXPECT_FALSE(fs::exists(data / "replays"));
    fs::remove_all(data);
  }
  fs::remove_all(rec.data);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ReplayOfARun,
    testing::Values(Case{"CareerWin", "--autopilot --mode 0 --level 0 --vehicle 0 --seed 5", "result: win"},
                    Case{"StuntWinOnAnotherCar", "--autopilot --mode 1 --level 3 --vehicle 2 --seed 9", "result: win"},
                    // A person's late, noisy taps (and the brake's drag) replay as exactly.
                    Case{"HumanProfile", "--driver human --mode 2 --level 4 --vehicle 1 --seed 11", "result:"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Replay, ATamperedRecordingSaysWhereItParts) {
  Recorded rec = Record("--autopilot --mode 0 --level 0 --vehicle 0 --seed 5");
  replay::ReadResult r = replay::ReadFile(rec.file().string());
  ASSERT_TRUE(r.ok()) << r.message;
  // The wheel held against the driver's for a second from step 300 (hard
  // left where it steered right, hard right otherwise): the car is elsewhere
  // from the next step on.
  for (size_t i = 300; i < 350 && i < r.run.inputs.size(); ++i)
    r.run.inputs[i].steer = r.run.inputs[i].steer > 0 ? -1 : 1;
  fs::path tampered = rec.data / "tampered.skyreplay";
  ASSERT_EQ(replay::WriteFile(tampered.string(), r.run), "");
  RunResult again = RunGameIn(rec.data, "--replay " + tampered.string());
  std::smatch m;
  std::string line = Line(again.output, "replay:");
  ASSERT_TRUE(std::regex_search(line, m, std::regex("diverged at step ([0-9]+)"))) << again.output;
  int step = std::stoi(m[1]);
  EXPECT_GT(step, 300);
  EXPECT_LE(step, 303);
  fs::remove_all(rec.data);
}

TEST(Replay, FilesItCannotPlayAreRefusedOrNamed) {
  Recorded rec = Record("--autopilot --mode 0 --level 0 --vehicle 0 --seed 5");
  replay::ReadResult good = replay::ReadFile(rec.file().string());
  ASSERT_TRUE(good.ok());
  std::vector<uint8_t> bytes = replay::Encode(good.run);
  auto write = [&](const char* name, std::vector<uint8_t> b) {
    fs::path p = rec.data / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
    return p;
  };
  std::vector<uint8_t> newer = bytes;
  newer[8] = replay::kFormatVersion + 1;
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
  struct Refused {
    fs::path file;
    const char* says;
  };
  for (const Refused& c : {Refused{write("newer.skyreplay", newer), "newer game"},
                           Refused{write("cut.skyreplay", cut), "damaged"},
                           Refused{rec.data / "none.skyreplay", "cannot open"}}) {
    RunResult r = RunGameIn(rec.data, "--replay " + c.file.string());
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    // The player's own file is theirs: named, never moved.
    if (c.file.filename() != "none.skyreplay") {
      EXPECT_TRUE(fs::exists(c.file));
    }
  }
  // A recording from another physics still plays, and says what it was made with.
  replay::Run older = good.run;
  older.physicsVersion = replay::kPhysicsVersion - 1;
  RunResult r = RunGameIn(rec.data, "--replay " + write("older.skyreplay", replay::Encode(older)).string());
  EXPECT_NE(r.output.find("physics version"), std::string::npos) << r.output;
  fs::remove_all(rec.data);
}

// The ghost drives beside the run and changes nothing in it: the same run
// with no ghost, with the level's par and with the player's own best has
// one pose hash. The first win becomes the best that the next run races.
TEST(Ghost, RacesTheParThenTheBestAndNeverTouchesTheRun) {
  const std::string args = "--autopilot --mode 0 --level 0 --vehicle 1 --seed 2";
  fs::path data = e2e::FreshDataDir();
  struct Run {
    const char* ghosts;
    const char* source;
  };
  std::string trajectory;
  for (const Run& r : {Run{"off", "ghost: none"}, Run{"on", "ghost: par"}, Run{"on", "ghost: best"}}) {
    if (std::string(r.source) == "ghost: par") {
      fs::remove_all(data);  // a first play: no best of its own yet
      fs::create_directories(data);
    }
    RunResult out = RunGameIn(data, args + " --ghosts " + r.ghosts);
    SCOPED_TRACE(out.output);
    EXPECT_EQ(Line(out.output, "ghost:"), r.source);
    ASSERT_NE(out.last.find("result: win"), std::string::npos);
    if (trajectory.empty()) trajectory = Line(out.output, "trajectory:");
    EXPECT_EQ(Line(out.output, "trajectory:"), trajectory);
  }
  // The best carries what the next run's ghost and gaps are drawn from.
  replay::ReadResult best = replay::ReadFile((data / "replays" / "best-m0-l00-v1.skyreplay").string());
  ASSERT_TRUE(best.ok()) << best.message;
  EXPECT_EQ(best.run.poses.size(), (best.run.steps() + replay::kPoseEvery - 1) / replay::kPoseEvery);
  EXPECT_FALSE(best.run.checkpoints.empty());
  fs::remove_all(data);
}

// The panels' Replay: the run just won is watched in the level again, drives
// exactly as it was driven, pays nothing and leaves the player's selection
// (the next level) as the win stored it.
TEST(Replay, WatchingFromThePanelDrivesTheSameRunAndStoresNothing) {
  using sky::PrefsStore;
  fs::path data = e2e::FreshDataDir();
  {
    e2e::InProcessGame game;
    std::string err;
    ASSERT_TRUE(game.Start(data, err)) << err;
    ReplaySession::Reset();
    ReplaySession::folder.clear();
    PrefsStore::SetInt(DatabaseStrings::SelectedMode, 0);
    PrefsStore::SetInt(DatabaseStrings::SelectedLevel, 0);
    PrefsStore::SetInt(DatabaseStrings::SelectedCar, 0);
    AutoDriver::engaged = true;
    ASSERT_TRUE(game.engine()->LoadSceneNow("GamePlay", sky::LoadSceneMode::Single, &err)) << err;
    auto won = [](GameActionManager* before) {
      GameActionManager* gam = GameActionManager::instance.get();
      return gam && gam != before && gam->stuntWinPanel && gam->stuntWinPanel->activeInHierarchy();
    };
    auto runUntilWon = [&](GameActionManager* before) {
      for (int i = 0; i < 200 * 60 && !won(before); ++i) {
        game.Frame();
        ReplaySession::Frame();
      }
      return won(before);
    };
    ASSERT_TRUE(runUntilWon(nullptr));
    ReplaySession::Frame();
    const int coins = PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0);
    const int next = PrefsStore::GetInt(DatabaseStrings::SelectedLevel, 0);
    const uint64_t hash = ReplaySession::trajectoryHash();
    const uint32_t steps = ReplaySession::stepsDriven();
    ASSERT_GT(steps, 0u);
    AutoDriver::engaged = false;  // nobody at the wheel: the recording drives
    GameActionManager* first = GameActionManager::instance.get();
    ReplaySession::WatchLast();
    ASSERT_TRUE(runUntilWon(first));
    EXPECT_TRUE(ReplaySession::watching());
    EXPECT_EQ(ReplaySession::divergedAt(), -1);
    EXPECT_EQ(ReplaySession::stepsDriven(), steps);
    EXPECT_EQ(ReplaySession::trajectoryHash(), hash);
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0), coins);
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::SelectedLevel, 0), next);
    ReplaySession::Reset();
  }
  fs::remove_all(data);
}

// Every level's par ghost still drives to its win in this build; a stale
// one is named with the way to record it again.
TEST(ParGhosts, EveryOneStillDrivesToItsWin) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "sixty whole levels: the optimised build (and scripts/test's content check) re-drives them";
#endif
  RunResult r = e2e::RunGame("--check-content");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("note: par ghosts: 60 re-simulated to their win"), std::string::npos) << r.output;
}

TEST(ParGhosts, AStaleOneIsNamed) {
  fs::path content = e2e::FreshDataDir() / "content";
  fs::create_directories(content);
  fs::copy(SKY_CONTENT_DIR, content, fs::copy_options::recursive);
  fs::path replays = content / "replays";
  // Level 1's ghost as if the track had changed under it (the wheel turned
  // for two seconds), level 2's swapped for level 1's, and only those two
  // kept, so that nothing is driven for long: the rest are missing.
  replay::ReadResult r1 = replay::ReadFile((replays / "par-m0-l00.skyreplay").string(), false);
  ASSERT_TRUE(r1.ok()) << r1.message;
  for (size_t i = 100; i < 200 && i < r1.run.inputs.size(); ++i) r1.run.inputs[i].steer = 1;
  fs::path keep1 = content / "stale.skyreplay", keep2 = content / "swapped.skyreplay";
  ASSERT_EQ(replay::WriteFile(keep1.string(), r1.run), "");
  fs::copy_file(replays / "par-m0-l00.skyreplay", keep2);
  fs::remove_all(replays);
  fs::create_directories(replays);
  fs::rename(keep1, replays / "par-m0-l00.skyreplay");
  fs::rename(keep2, replays / "par-m0-l01.skyreplay");
  RunResult r = e2e::RunGame("--check-content --no-size-rule --content " + content.string());
  EXPECT_EQ(r.status, 1) << r.output;
  for (const char* says : {"replays/par-m0-l00.skyreplay: no longer drives to its win (replay: diverged at step 10",
                           "replays/par-m0-l01.skyreplay: it is a run of mode 0 level 0",
                           "replays/par-m1-l00.skyreplay: ", "scripts/make-par-ghosts"})
    EXPECT_NE(r.output.find(says), std::string::npos) << says << "\n" << r.output;
  fs::remove_all(content.parent_path());
}
