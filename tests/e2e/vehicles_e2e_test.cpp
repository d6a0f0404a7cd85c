// The garage against the levels: every car of the showroom wins the first
// level of every mode with the automated driver, every environment comes up
// for any level, a vehicle file that cannot be loaded is replaced by the
// first car instead of leaving the player on the loading screen, and the
// content check passes on the shipped content and names what a broken copy
// got wrong.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <regex>
#include <string>

#include "e2e/in_process_game.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/render/render_settings.h"
#include "platform/store/prefs_store.h"
#include "dev/auto_driver.h"
#include "play/game_action_manager.h"
#include "play/my_level_manager.h"
#include "state/database_strings.h"
#include "state/global_script.h"
#include "run_game.h"

namespace fs = std::filesystem;
using e2e::FreshDataDir;
using e2e::RunGame;
using e2e::RunResult;
using sky::PrefsStore;

namespace {

const char* const kModes[3] = {"Career", "Stunt", "MegaRamp"};

// A copy of the shipped content to break on purpose.
fs::path ContentCopy() {
  fs::path d = FreshDataDir() / "content";
  fs::copy(SKY_CONTENT_DIR, d, fs::copy_options::recursive);
  return d;
}

void WriteFile(const fs::path& f, const std::string& text) {
  std::ofstream out(f, std::ios::trunc);
  out << text;
}

std::string ReadFile(const fs::path& f) {
  std::ifstream in(f);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the first `from` in the file; false when there is none.
bool Edit(const fs::path& f, const std::string& from, const std::string& to) {
  std::string s = ReadFile(f);
  size_t at = s.find(from);
  if (at == std::string::npos) return false;
  WriteFile(f, s.replace(at, from.size(), to));
  return true;
}

// ---------------------------------------------------------------------------
// Whole runs: vehicle × mode, level 0.

struct VehicleCase {
  int vehicle;
  int mode;
};

class EveryVehicle : public ::testing::TestWithParam<VehicleCase> {};

// Retries would hide a car that lands on its roof or gets stuck: a won level
// needs none of them.
TEST_P(EveryVehicle, FullDriverWinsTheFirstLevelWithoutRetry) {
  const VehicleCase& c = GetParam();
  RunResult r = RunGame("--driver full --mode " + std::to_string(c.mode) + " --level 0 --vehicle " +
                        std::to_string(c.vehicle));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.last.rfind("result: win ", 0), 0u) << r.output;
  EXPECT_NE(r.output.find("autopilot: profile=full retries=0"), std::string::npos) << r.output;
}

std::vector<VehicleCase> AllVehicleCases() {
  std::vector<VehicleCase> v;
  for (int car = 0; car < 8; ++car)
    for (int mode = 0; mode < 3; ++mode) v.push_back({car, mode});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Garage, EveryVehicle, ::testing::ValuesIn(AllVehicleCases()),
                         [](const ::testing::TestParamInfo<VehicleCase>& i) {
                           return "Car" + std::to_string(i.param.vehicle) + "_" + kModes[i.param.mode];
                         });

// ---------------------------------------------------------------------------
// In-process: the real engine and services with the gameplay scene.

class GarageFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = FreshDataDir();
    std::string err;
    ASSERT_TRUE(game_.Start(data_, err)) << err;
    engine_ = game_.engine();
  }
  void TearDown() override {
    game_.Stop();
    sky::Assets::SetContentRoot(SKY_CONTENT_DIR);
    fs::remove_all(data_);
  }
  void Use(const fs::path& content) {
    sky::Assets::ClearCache();
    sky::Assets::SetContentRoot(content.string());
  }
  void Load(int mode, int level, int env, int car) {
    PrefsStore::SetInt(DatabaseStrings::SelectedMode, mode);
    PrefsStore::SetInt(DatabaseStrings::SelectedLevel, level);
    PrefsStore::SetInt(DatabaseStrings::EnviornmnetSelection, env);
    PrefsStore::SetInt(DatabaseStrings::SelectedCar, car);
    std::string err;
    ASSERT_TRUE(engine_->LoadSceneNow("GamePlay", sky::LoadSceneMode::Single, &err)) << err;
  }
  bool RunUntil(const std::function<bool()>& done, float seconds) { return game_.RunUntil(done, seconds); }
  static GameActionManager* Gam() { return GameActionManager::instance.get(); }
  static bool Active(const sky::GameObject* g) { return g && g->activeInHierarchy(); }

  fs::path data_;
  e2e::InProcessGame game_;
  sky::Engine* engine_ = nullptr;
};

// The sky and the world below follow the stored environment whatever the
// mode and level: the five of the environment list, each with only its own
// scenery on. All five on each mode's first level, and one each, in turn, on
// every further level of the lists.
TEST_F(GarageFlow, EachOfTheFiveEnvironmentsComesUpOnEveryLevel) {
  for (int mode = 0; mode < 3; ++mode) {
    size_t levels = 1;
    for (size_t level = 0; level < levels; ++level)
      for (int env = 0; env < 5; ++env) {
        if (level > 0 && env != static_cast<int>(level % 5)) continue;
        SCOPED_TRACE(std::string(kModes[mode]) + " level " + std::to_string(level) + " env " + std::to_string(env));
        Load(mode, static_cast<int>(level), env, 0);
        engine_->Frame(1.0f / 60.0f);
        EXPECT_TRUE(engine_->loadErrors.empty()) << engine_->loadErrors.front();
        sky::GameObject* g = sky::GameObject::Find("LevelManager");
        ASSERT_NE(g, nullptr);
        auto* lm = g->GetComponent<MyLevelManager>();
        levels = (mode == 0 ? lm->LevelName : mode == 1 ? lm->GtStunt_LevelName : lm->mega_LevelName).size();
        ASSERT_EQ(lm->skyBox.size(), 5u);
        ASSERT_EQ(lm->environments.size(), 5u);
        EXPECT_EQ(sky::RenderSettings::skybox, lm->skyBox[static_cast<size_t>(env)]);
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lm->environments[i]->activeSelf(), static_cast<int>(i) == env) << i;
      }
  }
}

// A vehicle file that does not load: the first car is driven instead, and
// the log says so; with the first car broken too the level shows the fail
// panel with only the way home (nothing to restart or revive).
TEST_F(GarageFlow, ABrokenVehicleFileFallsBackToTheFirstCarThenToTheFailPanelWithHome) {
  fs::path content = ContentCopy();
  WriteFile(content / "vehicles/Car3.json", "{ \"object\": ");
  Use(content);
  {
    sky::log::Capture log;
    Load(0, 0, 0, 3);
    ASSERT_TRUE(RunUntil([] { return Gam() && static_cast<bool>(Gam()->selectedVehicle); }, 5));
    EXPECT_EQ(Gam()->selectedVehicle->name, "Car0");
    EXPECT_TRUE(log.Contains("vehicle 'vehicles/Car3.json' did not load; spawning vehicle 0 instead"));
    EXPECT_FALSE(Active(Gam()->LoadingPanel.get()));
  }
  WriteFile(content / "vehicles/Car0.json", "[");
  Use(content);
  sky::log::Capture log;
  Load(0, 0, 0, 3);
  ASSERT_TRUE(RunUntil([] { return Gam() && Active(Gam()->failPanal.get()); }, 5));
  EXPECT_TRUE(log.Contains("no vehicle could be loaded; the level cannot start"));
  EXPECT_FALSE(static_cast<bool>(Gam()->selectedVehicle));
  EXPECT_FALSE(Active(Gam()->LoadingPanel.get()));
  sky::Transform* panel = Gam()->failPanal->transform();
  ASSERT_NE(panel->Find("Home"), nullptr);
  EXPECT_TRUE(Active(panel->Find("Home")->gameObject()));
  for (const char* gone : {"Restart", "WatchVideo"}) {
    sky::Transform* t = panel->Find(gone);
    ASSERT_NE(t, nullptr) << gone;
    EXPECT_FALSE(Active(t->gameObject())) << gone;
  }
  fs::remove_all(content.parent_path());
}

// ---------------------------------------------------------------------------
// The content check.

// The files only: re-driving the par ghosts has a test of its own (with
// the replays).
RunResult Check(const std::string& args) {
  return RunGame("--check-content --no-par-ghosts " + args);
}

TEST(ContentCheck, TheShippedContentPasses) {
  RunResult r = Check("");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.last, "content check: 0 errors") << r.output;
  // The counts are reported either way.
  EXPECT_TRUE(std::regex_search(r.output, std::regex("note: career: [0-9]+ levels"))) << r.output;
}

// Each a small break of a copy of the content, and the line that must name
// the file, the object and the field.
TEST(ContentCheck, ABrokenCopyFailsWithTheFileObjectAndField) {
  struct Case {
    const char* name;
    const char* file;
    const char* from;
    const char* to;
    const char* expect;
  };
  const Case cases[] = {
      {"no finish", "resources/Others/Finish1.json", "\"tag\": \"LevelComplete\"", "\"tag\": \"Untagged\"",
       "resources/Others/Finish1.json: Finish1: tag \"LevelComplete\": no finish volume in the level's finish object"},
      {"unknown level", "scenes/GamePlay.json", "\"MegaRamp1\"", "\"MegaRamp99\"",
       "scenes/GamePlay.json: LevelManager: MyLevelManager.mega_LevelName[0]: level \"MegaRamp99\" has no file "
       "resources/MegaRamps/MegaRamp99.json"},
      {"unknown bound method", "scenes/GamePlay.json", "\"method\": \"nexLevel\"", "\"method\": \"nextLevel\"",
       "scenes/GamePlay.json: "},
      // The fire balls are fail volumes too, but none lies under the track.
      {"no fail volume under the track", "resources/MegaRamps/MegaRamp12.json", "\"tag\": \"LevelFail\"",
       "\"tag\": \"Untagged\"",
       "resources/MegaRamps/MegaRamp12.json: MegaRamp12/DrivePath/P1: position: no \"LevelFail\" volume below this path "
       "point (y=0.0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path content = ContentCopy();
    ASSERT_TRUE(Edit(content / c.file, c.from, c.to)) << c.file;
    RunResult r = Check("--no-size-rule --content " + content.string());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.expect), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("content check: 0 errors"), std::string::npos) << r.output;
    fs::remove_all(content.parent_path());
  }
}

// With the size rule on, a mode with fewer levels than the game offers is an
// error naming its list.
TEST(ContentCheck, TheSizeRuleCountsTheLevelsOfEachMode) {
  fs::path content = ContentCopy();
  // One mega ramp level only, whatever the shipped list holds.
  fs::path scene = content / "scenes/GamePlay.json";
  nlohmann::json doc = nlohmann::json::parse(ReadFile(scene), nullptr, true, true);
  std::function<void(nlohmann::json&)> cut = [&](nlohmann::json& o) {
    if (o.contains("components"))
      for (auto& c : o["components"])
        if (c.value("type", "") == "MyLevelManager") c["mega_LevelName"] = nlohmann::json::array({c["mega_LevelName"][0]});
    if (o.contains("children"))
      for (auto& ch : o["children"]) cut(ch);
  };
  for (auto& o : doc["objects"]) cut(o);
  WriteFile(scene, doc.dump(1));
  RunResult r = Check("--content " + content.string());
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("error: scenes/GamePlay.json: LevelManager: MyLevelManager.mega_LevelName: holds 1 levels; "
                          "the mega ramp mode offers 20"),
            std::string::npos)
      << r.output;
  fs::remove_all(content.parent_path());
}

}  // namespace
