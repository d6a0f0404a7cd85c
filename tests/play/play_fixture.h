// A real engine on the small gameplay scene of tests/play/data, an in-memory
// store and the run-wide statics back at their launch values.
#pragma once

#include <string>

#include "menu/game_main_menu_manager.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/store/prefs_store.h"
#include "play/hud_listner_controller.h"
#include "play/my_level_manager.h"
#include "state/database_strings.h"
#include "state/global_script.h"
#include "support/engine_fixture.h"

class PlayTest : public sky::test::EngineTest {
 protected:
  PlayTest() : EngineTest("play/data") {}
  void SetUp() override {
    EngineTest::SetUp();
    // The store is closed before it is emptied, so DeleteAll works on the in-memory one and each
    // test starts with no saved keys.
    sky::PrefsStore::Close();
    sky::PrefsStore::DeleteAll();
    sky::Random::InitState(7);
    sky::AudioListener::SetVolume(1);
    // These statics belong to the process, not to the engine, so a level index or checkpoint set
    // by one test would still be there in the next. A new static that play code changes belongs in
    // this list too.
    MyLevelManager::updatedLevelIndex = 0;
    MyLevelManager::LevelIndexCheck = 0;
    DatabaseStrings::levelIndex = 0;
    GameMainMenuManager::levelNum = 0;
    GlobalScript::CheckPointTrigger = false;
    GlobalScript::LastCheckPointPos.reset();
    GlobalScript::FadinStatus = false;
    HUDListnerController::gasInput = HUDListnerController::brakeInput = 0;
    HUDListnerController::handbrakeInput = HUDListnerController::steerInput = 0;
    HUDListnerController::nosInput = HUDListnerController::nosValue = 0;
  }
  void TearDown() override {
    sky::PrefsStore::DeleteAll();
    EngineTest::TearDown();
  }
  // Loads the gameplay scene; its Starts run in the next frame.
  void LoadGamePlay() {
    std::string error;
    // A failed ASSERT returns from this helper only; the calling test runs on unless it checks
    // HasFatalFailure().
    ASSERT_TRUE(engine->LoadSceneNow("GamePlay", sky::LoadSceneMode::Single, &error)) << error;
    ASSERT_TRUE(engine->loadErrors.empty()) << engine->loadErrors.front();
  }
  sky::GameObject* Find(const std::string& name) { return sky::GameObject::Find(name); }
  bool SceneIs(const std::string& name) {
    // With no active scene this is false, and the name is not read.
    return sky::SceneManager::GetActiveScene() && sky::SceneManager::GetActiveScene()->name() == name;
  }
};
