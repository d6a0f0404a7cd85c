// Result panels, the self-contained finish pair and the revive by video,
// on objects built in code.
#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_scene_manager.h"
#include "play/complete_panal.h"
#include "play/complete_script.h"
#include "play/fail_panal.h"
#include "play/game_finish_prefab_setting.h"
#include "play/panel_behaviours_handler.h"
#include "play/play_fixture.h"
#include "play/watch_video_to_resume.h"
#include "play/game_action_manager.h"
#include "play/watchvideo.h"
#include "play/win_celebration.h"

using sky::GameObject;
using sky::PrefsStore;

namespace {

// Tests build each object in code and open panels by activating them, so a panel's fields can be
// filled while it is still inactive. Trigger volumes are handed straight to the handlers, so no
// case depends on the physics making contact.
class PanelsTest : public PlayTest {
 protected:
  // An inactive object with component T, ready to be opened.
  template <class T> T* Panel(const char* name, GameObject** out = nullptr) {
    GameObject* g = GameObject::Create(name);
    // Switched off before the component is added, so the work a panel does on opening waits for
    // the test's own SetActive(true).
    g->SetActive(false);
    T* t = g->AddComponent<T>();
    if (out) *out = g;
    return t;
  }
  // The tag is what a test varies: the handlers are expected to act differently on volumes that
  // are otherwise alike.
  sky::Collider* Volume(const char* tag) {
    GameObject* g = GameObject::Create(std::string("Volume_") + tag);
    g->tag = tag;
    auto* box = g->AddComponent<sky::BoxCollider>();
    box->isTrigger = true;
    return box;
  }
};

// Opening stops game time; closing writes full volume, unless restartPressed was set while the
// panel was open.
TEST_F(PanelsTest, PanelFreezesTimeAndItsCloseUnmutesUnlessRestartWasPressed) {
  GameObject* g;
  auto* p = Panel<PanelBehavioursHandler>("Pause", &g);
  sky::AudioListener::SetVolume(0);
  g->SetActive(true);
  EXPECT_EQ(sky::Time::timeScale(), 0.0f);
  g->SetActive(false);
  EXPECT_EQ(sky::AudioListener::volume(), 1.0f);
  g->SetActive(true);
  p->restartPressed = true;
  // Set after the reopening and to a value that is neither 0 nor 1, so a mute or an unmute on
  // closing would both show.
  sky::AudioListener::SetVolume(0.2f);
  g->SetActive(false);
  EXPECT_FLOAT_EQ(sky::AudioListener::volume(), 0.2f);
}

TEST_F(PanelsTest, FailPanelMutes) {
  GameObject* g;
  Panel<FailPanal>("Fail", &g);
  sky::AudioListener::SetVolume(0.6f);
  g->SetActive(true);
  EXPECT_EQ(sky::AudioListener::volume(), 0.0f);
}

TEST_F(PanelsTest, WinStarsFollowTheShareOfTheLevelsCoins) {
  // The second star comes at half the coins (4 of 10 gives 1, 5 of 10 gives 2) and the third needs
  // all of them (9 of 10 still gives 2). A level without coins gives 3, a count above the total
  // stays at 3 and a negative one at 1.
  const struct {
    int picked, total, stars;
  } cases[] = {{0, 10, 1}, {4, 10, 1}, {5, 10, 2}, {9, 10, 2}, {10, 10, 3}, {0, 0, 3}, {3, 2, 3}, {-1, 4, 1}};
  for (auto c : cases)
    EXPECT_EQ(WinCelebration::StarsFor(c.picked, c.total), c.stars) << c.picked << " of " << c.total;
}

TEST_F(PanelsTest, FinishShowsTheDisplayModelOfTheStoredVehicleAndSkipsAnUnknownIndex) {
  GameObject::Create("VSM")->AddComponent<sky::VehicleSceneManager>();
  GameObject* car = GameObject::Create("Driven");
  car->tag = "Player";
  car->AddComponent<sky::Rigidbody>();
  car->AddComponent<sky::VehicleController>();
  GameObject* g;
  auto* s = Panel<GameFinishPrefabSetting>("Finish", &g);
  // The models start out active, so the first case also proves that opening hides the ones not
  // chosen. The second case then needs M0 switched back on and M1 off.
  for (const char* n : {"M0", "M1", "M2"}) s->cars.push_back(GameObject::Create(n));
  const struct {
    int stored;
    bool m0, m1, m2;
  } cases[] = {{1, false, true, false}, {0, true, false, false}, {7, false, false, false}, {-1, false, false, false}};
  for (auto c : cases) {
    SCOPED_TRACE(c.stored);
    // Opening the finish switches the driven car off; without this reset the check below would
    // pass on what the previous case left behind.
    car->SetActive(true);
    PrefsStore::SetInt(DatabaseStrings::SelectedCar, c.stored);
    g->SetActive(true);
    EXPECT_FALSE(car->activeSelf());
    // carNum keeps the stored index as it is, even 7 or -1, for which no model is shown.
    EXPECT_EQ(s->carNum, c.stored);
    EXPECT_EQ(s->cars[0]->activeSelf(), c.m0);
    EXPECT_EQ(s->cars[1]->activeSelf(), c.m1);
    EXPECT_EQ(s->cars[2]->activeSelf(), c.m2);
    g->SetActive(false);
  }
}

// Level n is paid from entry n - 1 of both lists, score plus reward: level 3 gives 300 + 30 = 330.
// The unlock count rises to the level number but never drops, so a stored 5 survives a win in
// level 3.
TEST_F(PanelsTest, CompletePanalPaysAndUnlocksByLevelNumberAndSkipsNumbersOutsideItsArrays) {
  const struct {
    int n, unlockBefore;
    int coinsAfter, unlockAfter;
    const char* total;
  } cases[] = {
      {1, 0, 110, 1, "110"},
      {3, 5, 330, 5, "330"},    // unlock already beyond: unchanged
      {10, 2, 1100, 2, "1100"}, // 10 or more pays but never unlocks
      {0, 0, 0, 0, ""},         // the menu's 0-based first level: nothing to read
      {11, 0, 0, 0, ""},        // past the arrays
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.n);
    // The expected coins are totals counted from an empty store, so an earlier case's payout must
    // not remain.
    PrefsStore::DeleteAll();
    PrefsStore::SetInt(DatabaseStrings::ModeCarrerUnlockState, c.unlockBefore);
    GameObject* g;
    auto* p = Panel<CompletePanal>("Complete", &g);
    for (int i = 1; i <= 10; ++i) {
      p->levelScores.push_back(i * 100);
      p->levelRewards.push_back(i * 10);
    }
    p->total = GameObject::Create("Total")->AddComponent<sky::Text>();
    // The level number is static and outlives each case, so it has to be set before the panel is
    // opened.
    GameMainMenuManager::levelNum = c.n;
    sky::AudioListener::SetVolume(1);
    sky::Time::SetTimeScale(1);
    g->SetActive(true);
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0), c.coinsAfter);
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::ModeCarrerUnlockState, 0), c.unlockAfter);
    EXPECT_EQ(p->total->text, c.total);
    // Mute and freeze are expected in every case, also for levels 0 and 11, which pay nothing.
    EXPECT_EQ(sky::AudioListener::volume(), 0.0f);
    EXPECT_EQ(sky::Time::timeScale(), 0.0f);
  }
}

TEST_F(PanelsTest, CompleteScriptPaysByLevelNumberOnceAfterTwoSeconds) {
  // The count (3) rises only for a win at or beyond it, to one past the won level.
  const struct {
    // Levels 0, 2, 3 and 5 pay a flat 300, level 6 pays 400 and level 10 pays 800. With 3 stored,
    // winning level 2 changes nothing, level 3 gives 4 and level 5 jumps straight to 6.
    int n, pay, unlockAfter;
  } cases[] = {{0, 300, 3}, {2, 300, 3}, {3, 300, 4}, {5, 300, 6}, {6, 400, 7}, {10, 800, 11}};
  for (auto c : cases) {
    SCOPED_TRACE(c.n);
    PrefsStore::DeleteAll();
    PrefsStore::SetInt(DatabaseStrings::ModeCarrerUnlockState, 3);
    GameMainMenuManager::levelNum = c.n;
    GameObject* car = GameObject::Create("Car");
    auto* rb = car->AddComponent<sky::Rigidbody>();
    auto* cs = car->AddComponent<Complete_script>();
    GameObject* panel = GameObject::Create("Win");
    panel->SetActive(false);
    cs->CompletePanal = panel;
    sky::Collider* finish = Volume("finish");
    cs->OnTriggerEnter(finish);
    cs->OnTriggerEnter(finish);  // a second finish volume before the payout
    // 1.9 s and then 0.2 s more bracket the two-second delay: the panel must still be closed at
    // the first check and open at the second.
    RunFor(1.9f);
    EXPECT_FALSE(panel->activeSelf());
    RunFor(0.2f);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0), c.pay);
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::ModeCarrerUnlockState, 0), c.unlockAfter);
    cs->OnTriggerEnter(finish);  // a later finish volume of the same run
    // Longer than the payout delay, so a second payment started by the late volume would have
    // arrived before the check.
    RunFor(2.2f);
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0), c.pay);
    // Each case needs a new car, because one that has been paid takes no further payout.
    GameObject::Destroy(car);
    Step();
  }
}

// A fail volume first opens the skip offer. When that closes, SkippedBool decides the outcome: the
// fail panel if false, the win panel if true.
TEST_F(PanelsTest, CompleteScriptFailOffersTheSkipThenFailsOrCountsAsAWin) {
  for (bool skipped : {false, true}) {
    SCOPED_TRACE(skipped);
    GameObject* car = GameObject::Create("Car");
    auto* cs = car->AddComponent<Complete_script>();
    cs->SkippedBool = skipped;
    for (auto* slot : {&cs->CompletePanal, &cs->Failpanal, &cs->SkipLevelPanel}) {
      *slot = GameObject::Create("P");
      (*slot)->SetActive(false);
    }
    cs->camera = GameObject::Create("FixedCam");
    cs->camera->SetActive(false);
    cs->vehiclecam = GameObject::Create("Chase");
    // The "active" volume swaps the chase camera for the fixed one; the untagged volume after it
    // must not disturb the fail that follows.
    cs->OnTriggerEnter(Volume("active"));
    EXPECT_TRUE(cs->camera->activeSelf());
    EXPECT_FALSE(cs->vehiclecam->activeSelf());
    cs->OnTriggerEnter(Volume("Untagged"));
    cs->OnTriggerEnter(Volume("fail"));
    EXPECT_TRUE(cs->SkipLevelPanel->activeSelf());
    RunFor(5.1f);
    EXPECT_FALSE(cs->SkipLevelPanel->activeSelf());
    EXPECT_EQ(cs->Failpanal->activeSelf(), !skipped);
    EXPECT_EQ(cs->CompletePanal->activeSelf(), skipped);
    GameObject::Destroy(car);
    Step();
  }
}

// ---- revive ----

class ReviveTest : public PanelsTest {
 protected:
  // The car has to exist before Offer runs, since the offer looks for the player in its Start. The
  // marker lies away from the origin so that a move to it can be seen, and the fail panel begins
  // active so that its closing can be seen.
  void SetUp() override {
    PanelsTest::SetUp();
    car = GameObject::Create("Car");
    car->tag = "Player";
    rb = car->AddComponent<sky::Rigidbody>();
    wv = car->AddComponent<watchvideo>();
    wv->posToRestart = GameObject::Create("ReviveMarker");
    wv->posToRestart->transform()->SetPosition({-5, 0, -5});
    wv->failPanal = GameObject::Create("FailPanel");
  }
  // The object's name selects the behaviour: "WatchVideo" runs the timed countdown, while an offer
  // under another name such as "Revive" just stays open. The ring and the fail ad are assigned
  // before activation so that they are in place when the offer starts.
  watchVideoToResume* Offer(const char* name) {
    GameObject* g = GameObject::Create(name);
    g->SetActive(false);
    auto* o = g->AddComponent<watchVideoToResume>();
    o->cooldown = GameObject::Create("Ring")->AddComponent<sky::Image>();
    o->cooldown->fillAmount = 0;
    o->failAd = GameObject::Create("FailAd");
    o->failAd->SetActive(false);
    g->SetActive(true);
    Step();  // Start finds the player
    return o;
  }
  GameObject* car = nullptr;
  sky::Rigidbody* rb = nullptr;
  watchvideo* wv = nullptr;
};

TEST_F(ReviveTest, MarkerFollowsTheCarOnlyThroughWatchVideoVolumes) {
  car->transform()->SetPosition({10, 2, 30});
  car->transform()->SetEulerAngles({0, 30, 0});
  // A volume with another tag must leave the marker at its starting -5; the watchVideo volume then
  // copies the car's position and heading onto it.
  wv->OnTriggerEnter(Volume("Checkpoint"));
  EXPECT_NEAR(wv->posToRestart->transform()->position().x, -5.0f, 1e-5f);
  wv->OnTriggerEnter(Volume("watchVideo"));
  EXPECT_NEAR(glm::distance(wv->posToRestart->transform()->position(), sky::Vec3(10, 2, 30)), 0.0f, 1e-4f);
  EXPECT_NEAR(wv->posToRestart->transform()->eulerAngles().y, 30.0f, 1e-3f);
}

TEST_F(ReviveTest, WatchingTheVideoPutsTheCarOnTheMarkerAndResumes) {
  auto* offer = Offer("WatchVideo");
  sky::AudioListener::SetVolume(0);
  // Resuming is expected to set 0.6, so a stored 0.9 shows that the volume does not come from the
  // player's setting.
  PrefsStore::SetFloat(DatabaseStrings::SoundVolume, 0.9f);
  car->transform()->SetPosition({100, 0, 0});
  offer->watchVideoToRevive();
  EXPECT_FLOAT_EQ(sky::Time::timeScale(), 0.1f);
  // The car is held kinematic on the marker during the slow motion and handed back to the physics
  // on resuming.
  EXPECT_TRUE(rb->isKinematic);
  EXPECT_NEAR(glm::distance(car->transform()->position(), sky::Vec3(-5, 0, -5)), 0.0f, 1e-4f);
  RunFor(0.2f);  // 0.01 s of game time at 0.1
  EXPECT_EQ(sky::Time::timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(sky::AudioListener::volume(), 0.6f);
  EXPECT_FALSE(rb->isKinematic);
  EXPECT_FALSE(wv->failPanal->activeSelf());
}

TEST_F(ReviveTest, ACarWithNoFailPanelOfItsOwnClosesTheLevelsOne) {
  // A car spawned from its own file cannot name the scene's panel.
  GameObject* gamObj = GameObject::Create("GameActionManager");
  auto* gam = gamObj->AddComponent<GameActionManager>();
  gam->failPanal = GameObject::Create("LevelFailPanel");
  // With its own reference empty, the car must find the manager's panel by itself: the test never
  // passes it the manager.
  wv->failPanal.reset();
  wv->resumeBike();
  EXPECT_FALSE(gam->failPanal->activeSelf());
}

TEST_F(ReviveTest, ResumeGameMovesWithoutSlowMotion) {
  auto* offer = Offer("Other");
  offer->resumeGame();
  EXPECT_EQ(sky::Time::timeScale(), 1.0f);
  EXPECT_TRUE(rb->isKinematic);
  // The panel must close between 0.25 s and 0.35 s after the call, at normal speed, with the car
  // held kinematic from the start.
  RunFor(0.25f);
  EXPECT_TRUE(wv->failPanal->activeSelf());
  RunFor(0.1f);
  EXPECT_FALSE(wv->failPanal->activeSelf());
}

TEST_F(ReviveTest, OfferCountsDownFiveRealSecondsWithItsRingThenShowsTheFailAd) {
  // The fail panel has frozen the game; the offer counts real time all the same.
  sky::Time::SetTimeScale(0);
  auto* offer = Offer("WatchVideo");
  RunFor(2.5f);
  // Half of the five seconds fills half of the ring; the tolerance of 0.02 amounts to a tenth of a
  // second.
  EXPECT_NEAR(offer->cooldown->fillAmount, 0.5f, 0.02f);
  EXPECT_TRUE(offer->gameObject()->activeSelf());
  RunFor(2.6f);
  EXPECT_FALSE(offer->gameObject()->activeSelf());
  EXPECT_TRUE(offer->failAd->activeSelf());
  // The time scale is global, so the freeze is undone before the test ends.
  sky::Time::SetTimeScale(1);
}

TEST_F(ReviveTest, AnOfferNamedOtherwiseNeitherCountsNorFills) {
  auto* offer = Offer("Revive");
  // Longer than the five seconds of a counting offer, so a countdown started by mistake would have
  // closed this one and shown the fail ad.
  RunFor(6);
  EXPECT_EQ(offer->cooldown->fillAmount, 0.0f);
  EXPECT_TRUE(offer->gameObject()->activeSelf());
  EXPECT_FALSE(offer->failAd->activeSelf());
}

}  // namespace
