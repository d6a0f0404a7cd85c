// The ad controller and placements over the real ad SDK: house ads from the
// game's content/ads, or the network source pointed at a closed port.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ads/google_ad_mob_controller.h"
#include "ads/load_interstitial.h"
#include "ads/panel_ad.h"
#include "ads/show_intersetial.h"
#include "platform/ads/mobile_ads.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "support/engine_fixture.h"

namespace ads = sky::ads;
using sky::GameObject;

namespace {

class AdControllerTest : public sky::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The static Instance can outlive a test, and a controller that finds another one registered
    // removes itself, so each test starts with none.
    GoogleAdMobController::Instance.reset();
    sky::Application::SetHeadless(true);  // clicks are recorded, not opened
    LoadInterstitial::Instance.reset();
    sky::Input::Reset();
  }
  void TearDown() override {
    // The fixture owns the service and the engine was given only a plain pointer to it, so it is
    // destroyed here, ahead of the base teardown.
    service.reset();
    EngineTest::TearDown();
  }
  // Ownership of the source passes through the options into the service, and the service stays
  // with the fixture. Tests call this before MakeController, so the controller's first frame
  // already finds a service.
  void StartService(std::unique_ptr<ads::AdSource> source) {
    ads::AdServiceOptions o;
    o.source = std::move(source);
    service = std::make_unique<ads::AdService>(std::move(o));
    engine->AddService(service.get());
  }
  void StartHouseAds() { StartService(ads::MakeEmbeddedSource(std::string(SKY_CONTENT_DIR) + "/ads")); }
  GoogleAdMobController* MakeController(bool testAds = false) {
    GameObject* g = GameObject::Create("AdsManager");
    auto* c = g->AddComponent<GoogleAdMobController>();
    // The ids are filled in before any frame runs. With testAds set, TestAdsCheck then overwrites
    // them with the shared test units.
    c->BannerTop_AdUnit_ID = "unit/top";
    c->BannerMedium_AdUnit_ID = "unit/medium";
    c->Interstitial_AdUnit_ID = "unit/interstitial";
    c->RewardedInterstitial_AdUnit_ID = "unit/rewarded";
    if (testAds) {
      c->testAds = true;
      c->TestAdsCheck();
    }
    return c;
  }
  // Frames, with a little real time between them for answers off the network.
  bool StepUntil(const std::function<bool()>& done, int frames = 600) {
    for (int i = 0; i < frames; ++i) {
      // The condition is checked before each step, so one that already holds costs no frame.
      if (done()) return true;
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last check, for a condition that came true during the final step.
    return done();
  }
  static sky::GameObject* AdPart(const std::string& path) {
    GameObject* root = GameObject::Find(ads::AdService::kCanvasName);
    if (!root) return nullptr;
    sky::Transform* t = root->transform()->Find(path);
    // Null means either missing or inactive, so a test that expects null accepts a part that
    // exists but is hidden.
    return t && t->gameObject()->activeInHierarchy() ? t->gameObject() : nullptr;
  }
  static void Press(const std::string& path) {
    GameObject* g = AdPart(path);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_NE(g, nullptr) << path;
    // Invokes the button's event directly, without going through pointer input.
    g->GetComponent<sky::Button>()->onClick.Invoke();
  }
  ads::ScreenState Screen() const { return service->screen(); }

  std::unique_ptr<ads::AdService> service;
};

TEST_F(AdControllerTest, InterstitialShowsOncePausesTheGameAndClosesAfterItsTime) {
  StartHouseAds();
  auto* c = MakeController();
  int closed = 0;
  c->OnAdClosedEvent_Interstitial.AddListener([&] { ++closed; });
  // Before the SDK has answered there is nothing to show.
  c->ShowInterstitialAd();
  EXPECT_EQ(Screen().kind, ads::ScreenKind::None);
  // The pointer is tested first because StepUntil checks once before any frame has run, when no ad
  // object need exist yet.
  ASSERT_TRUE(StepUntil([&] { return c->interstitialAd && c->interstitialAd->IsLoaded(); }));
  EXPECT_TRUE(c->rewardedReady());

  c->ShowInterstitialAd();
  EXPECT_EQ(Screen().kind, ads::ScreenKind::Interstitial);
  Step();
  ASSERT_TRUE(engine->appPaused());
  // Behind the ad the game stands still, whatever the time scale says.
  double t = sky::Time::time(), rt = sky::Time::unscaledTime();
  EXPECT_FALSE(Screen().closeShown);
  EXPECT_EQ(AdPart("Interstitial/Close"), nullptr);
  EXPECT_NE(AdPart("Interstitial/Creative"), nullptr);
  RunFor(1);
  // Exact equality is meant: both clocks stop completely during the ad, not just slow down.
  EXPECT_EQ(sky::Time::time(), t);
  EXPECT_EQ(sky::Time::unscaledTime(), rt);
  // The pause leaves the time scale alone, so whatever value the game had set is still there when
  // it resumes.
  EXPECT_EQ(sky::Time::timeScale(), 1.0f);
  // Escape before the minimum time does not close it.
  sky::Input::SimulateKeyDown(sky::KeyCode::Escape);
  Step();
  sky::Input::SimulateKeyUp(sky::KeyCode::Escape);
  EXPECT_EQ(Screen().kind, ads::ScreenKind::Interstitial);
  // With the first second this makes about 3.1 seconds on screen. The close button was hidden
  // after one second and must be there now, so the minimum time lies between the two.
  RunFor(2.1f);
  EXPECT_TRUE(Screen().closeShown);
  Press("Interstitial/Close");
  Step();
  EXPECT_EQ(Screen().kind, ads::ScreenKind::None);
  EXPECT_FALSE(engine->appPaused());
  EXPECT_EQ(closed, 0);  // delivered at the next frame's start, with the game running
  Step();
  EXPECT_EQ(closed, 1);
  // The game clock runs again once the ad has closed.
  EXPECT_GT(sky::Time::time(), t);

  // Seen once: with no reload in between a second show does nothing.
  c->ShowInterstitialAd();
  EXPECT_EQ(Screen().kind, ads::ScreenKind::None);
  // Reloading brings a fresh one.
  c->RequestAndLoadInterstitialAd();
  ASSERT_TRUE(StepUntil([&] { return c->interstitialAd->IsLoaded(); }));
  c->ShowInterstitialAd();
  EXPECT_EQ(Screen().kind, ads::ScreenKind::Interstitial);
}

// One controller serves all three cases in turn. Each case uses up a video, so each also depends
// on the reload that followed the previous dismissal.
TEST_F(AdControllerTest, RewardOnlyWhenTheCountdownEndsAndEachVideoIsShownOnce) {
  StartHouseAds();
  auto* c = MakeController();
  ASSERT_TRUE(StepUntil([&] { return c->rewardedReady(); }));
  int rewards = 0, dismissed = 0;
  c->OnAdClosedEvent_Rewarded.AddListener([&] { ++dismissed; });
  auto pay = [&](const Reward& r) {
    EXPECT_EQ(r.Type, "unlock");
    EXPECT_EQ(r.Amount, 1);
    ++rewards;
  };

  struct Case {
    const char* name;
    bool watchToEnd;
    bool useKeys;  // Escape instead of the buttons
  } cases[] = {{"closed early with the buttons", false, false},
               {"closed early with Escape", false, true},
               {"watched to the end", true, false}};
  // Running total over the cases: it stays 0 through both early closes and becomes 1 in the last
  // case.
  int expectRewards = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(StepUntil([&] { return c->rewardedReady(); }));
    c->ShowRewardedAd(pay);
    EXPECT_FALSE(c->rewardedReady());  // consumed at once
    Step();
    ASSERT_EQ(Screen().kind, ads::ScreenKind::Rewarded);
    RunFor(3);
    float left = Screen().remaining;
    // Three seconds watched leave seven, so the house video counts down from ten.
    EXPECT_NEAR(left, 7, 0.1);
    if (!k.watchToEnd) {
      // The close asks first; the countdown holds while it asks.
      if (k.useKeys) {
        sky::Input::SimulateKeyDown(sky::KeyCode::Escape);
        Step();
        sky::Input::SimulateKeyUp(sky::KeyCode::Escape);
      } else {
        Press("Rewarded/Close");
        Step();
      }
      EXPECT_TRUE(Screen().askingToGiveUp);
      // Twenty seconds is far more than the seven left. If the countdown ran on behind the
      // question, the reward would be earned here and the remaining time would have dropped.
      RunFor(20);
      EXPECT_FALSE(Screen().rewardEarned);
      EXPECT_NEAR(Screen().remaining, left, 0.05);
      Press("Rewarded/GiveUp/Box/CloseVideo");
    } else {
      // Asked and resumed: the video goes on from where it stood.
      Press("Rewarded/Close");
      Step();
      Press("Rewarded/GiveUp/Box/KeepWatching");
      // Just past the seven seconds left, so the countdown ends here only if the question neither
      // used up time nor restarted the video.
      RunFor(7.1f);
      EXPECT_TRUE(Screen().rewardEarned);
      EXPECT_EQ(rewards, expectRewards);  // not yet: game code waits for the close
      Press("Rewarded/Close");
      ++expectRewards;
    }
    // Two frames, because close events arrive one frame after the screen has gone, as the
    // interstitial test shows.
    Step(2);
    EXPECT_EQ(Screen().kind, ads::ScreenKind::None);
    EXPECT_EQ(rewards, expectRewards);
    // The dismissal starts the next load.
    EXPECT_TRUE(c->rewardedLoading() || c->rewardedReady());
  }
  // The dismissal event is raised in all three cases, the reward in just one.
  EXPECT_EQ(dismissed, 3);
}

TEST_F(AdControllerTest, FailedRewardedLoadsAreRetriedWithBackOffAndAShowWithNothingFreshPaysNothing) {
  // Nothing listens on port 1 on this machine: every call fails at once.
  std::string err;
  StartService(ads::MakeNetworkSource("http://127.0.0.1:1", ads::NetworkLimits{}, err));
  auto* c = MakeController();
  // Failures are counted in a row, and the count sets the wait: 2 seconds after the first, 4 after
  // the second.
  ASSERT_TRUE(StepUntil([&] { return c->rewardedFailures() == 1; }));
  EXPECT_FALSE(c->rewardedReady());
  EXPECT_NEAR(c->rewardedRetryIn(), 2, 0.1);
  // Runs past the 2 second wait so that the retry starts by itself.
  RunFor(2.1f);
  ASSERT_TRUE(StepUntil([&] { return c->rewardedFailures() == 2; }));
  EXPECT_NEAR(c->rewardedRetryIn(), 4, 0.1);

  bool paid = false;
  c->ShowRewardedAd([&](const Reward&) { paid = true; });
  EXPECT_TRUE(c->rewardedLoading());  // the show asked for a fresh one at once
  // The attempt started by the show also fails and continues the same count, from 2 to 3, without
  // sitting out the 4 second wait.
  ASSERT_TRUE(StepUntil([&] { return c->rewardedFailures() == 3; }));
  // Extra frames, so that a late screen or payment would still be caught by the checks below.
  Step(5);
  EXPECT_EQ(Screen().kind, ads::ScreenKind::None);
  EXPECT_FALSE(paid);
  EXPECT_FALSE(engine->appPaused());
}

// Covers both ways a reward can lose its receiver between the press on Close and the frame that
// delivers it: the target object is destroyed, or the scene that asked is replaced.
TEST_F(AdControllerTest, RewardForAnOwnerOrSceneThatHasGoneIsDropped) {
  StartHouseAds();
  auto* c = MakeController();
  ASSERT_TRUE(StepUntil([&] { return c->rewardedReady(); }));
  GameObject* owner = GameObject::Create("Menu");
  auto* target = owner->AddComponent<sky::Button>();
  bool paid = false;
  // This form ties the callback to the target component; the reward is paid only while that
  // component still exists.
  c->ShowRewardedAd(target, [&](const Reward&) { paid = true; });
  // Runs past the ten second countdown, so the reward is already earned when its owner goes.
  RunFor(10.2f);
  ASSERT_TRUE(Screen().rewardEarned) << static_cast<int>(Screen().kind) << " " << Screen().remaining;
  Press("Rewarded/Close");
  // DestroyImmediate takes effect at once. The reward is still waiting for its frame at this
  // point, which is the gap under test.
  GameObject::DestroyImmediate(owner);
  Step(3);
  EXPECT_FALSE(paid);

  // The plain form: held for the scene that asked.
  GameObject::Create("MenuManager");
  // The first video was used up, so the second half has to wait for another to load.
  ASSERT_TRUE(StepUntil([&] { return c->rewardedReady(); }));
  c->ShowRewardedAd([&](const Reward&) { paid = true; });
  RunFor(10.2f);
  Press("Rewarded/Close");
  // No step may come between the press and this line, or the reward would be delivered while the
  // asking scene still exists.
  engine->NewScene("Next");  // the asking scene goes before the reward arrives
  Step(3);
  EXPECT_FALSE(paid);
}

TEST_F(AdControllerTest, SecondControllerAndSecondLoaderRemoveThemselves) {
  StartHouseAds();
  auto* first = MakeController();
  first->gameObject()->AddComponent<LoadInterstitial>();
  Step();
  std::string err;
  ASSERT_NE(engine->NewScene("Again"), nullptr);  // a scene load: the first survives
  auto* second = MakeController();
  auto* loader2 = second->gameObject()->AddComponent<LoadInterstitial>();
  EXPECT_EQ(GoogleAdMobController::Instance.get(), first);
  EXPECT_NE(LoadInterstitial::Instance.get(), loader2);
  // A Ref turns false once its object is destroyed, where a plain pointer would be left dangling.
  sky::Ref<GameObject> gone = second->gameObject();
  // The duplicate is gone by the end of one frame, and its loader goes with it because both sit on
  // the same object.
  Step();
  EXPECT_FALSE(gone);
  EXPECT_EQ(GoogleAdMobController::Instance.get(), first);
}

TEST_F(AdControllerTest, LoadInterstitialBringsTheNextInterstitial) {
  StartHouseAds();
  auto* c = MakeController();
  auto* loader = c->gameObject()->AddComponent<LoadInterstitial>();
  ASSERT_TRUE(StepUntil([&] { return c->interstitialAd && c->interstitialAd->IsLoaded(); }));
  c->ShowInterstitialAd();
  // Long enough for the close button to appear, which Press needs.
  RunFor(3.2f);
  Press("Interstitial/Close");
  Step(2);
  // Kept to tell the next ad from this one: a reload puts a new object in interstitialAd, so a
  // changed pointer proves that a load took place.
  auto used = c->interstitialAd;
  EXPECT_FALSE(used->IsLoaded());
  loader->LoadInterstitialByForce();
  RunFor(1.1f);
  // Both conditions are needed, since the pointer can change before the new ad has finished
  // loading.
  ASSERT_TRUE(StepUntil([&] { return c->interstitialAd != used && c->interstitialAd->IsLoaded(); }));
}

TEST_F(AdControllerTest, TestAdsUseTheNetworksTestUnitsAndSayTestAd) {
  StartHouseAds();
  auto* c = MakeController(true);
  EXPECT_EQ(c->BannerTop_AdUnit_ID, ads::kTestBannerUnit);
  EXPECT_EQ(c->BannerMedium_AdUnit_ID, ads::kTestBannerUnit);
  EXPECT_EQ(c->Interstitial_AdUnit_ID, ads::kTestInterstitialUnit);
  EXPECT_EQ(c->RewardedInterstitial_AdUnit_ID, ads::kTestRewardedUnit);
  ASSERT_TRUE(StepUntil([&] { return c->interstitialAd && c->interstitialAd->IsLoaded(); }));
  c->ShowInterstitialAd();
  // Read without a step in between: the screen state is set by the show call itself.
  EXPECT_TRUE(Screen().test);
  EXPECT_NE(AdPart("Interstitial/TestLabel"), nullptr);
}

TEST_F(AdControllerTest, BannerPanelsFollowTheirPanelsAndShareTheSmallBanner) {
  StartHouseAds();
  auto* c = MakeController();
  Step(3);
  auto panel = [](const char* name, PanelAd::Bannertype t, AdPosition p) {
    GameObject* g = GameObject::Create(name);
    // Deactivated before the component is added, so PanelAd is first enabled by the test, after
    // its type and position have been set.
    g->SetActive(false);
    auto* a = g->AddComponent<PanelAd>();
    a->bannerType = t;
    a->adPosition = p;
    return g;
  };
  GameObject* envList = panel("EnvList", PanelAd::Bannertype::SmallBanner, AdPosition::Top);
  GameObject* levelList = panel("LevelList", PanelAd::Bannertype::SmallBanner, AdPosition::Bottom);
  GameObject* box = panel("Box", PanelAd::Bannertype::BigBanner, AdPosition::Center);
  auto shown = [&] {
    // Two frames let the change of panels reach the service before the banners are counted.
    Step(2);
    return service->bannersShown();
  };
  envList->SetActive(true);
  EXPECT_EQ(shown(), 1u);
  // A second small panel replaces the first one's banner: still one.
  levelList->SetActive(true);
  EXPECT_EQ(shown(), 1u);
  EXPECT_NE(AdPart("Banner"), nullptr);
  box->SetActive(true);
  EXPECT_EQ(shown(), 2u);
  EXPECT_NE(AdPart("MediumBanner"), nullptr);
  // Either small panel going removes the small banner for both.
  envList->SetActive(false);
  // The one left is the medium banner. The small one has gone although levelList is still active.
  EXPECT_EQ(shown(), 1u);
  EXPECT_EQ(AdPart("Banner"), nullptr);
  // Destroying a panel removes its banner just as deactivating it does.
  GameObject::Destroy(box);
  EXPECT_EQ(shown(), 0u);

  // A click opens the creative's web page and, back from it, raises the
  // banner's close event.
  int closed = 0;
  // The small banner raises the top banner's event wherever it is placed; levelList asks for the
  // bottom.
  c->OnAdClosedEvent_Banner_Top.AddListener([&] { ++closed; });
  // levelList stayed active while envList took the banner away, so it has to be switched off and
  // on to ask for it again.
  levelList->SetActive(false);
  levelList->SetActive(true);
  Step(2);
  // Compared as a difference, so addresses recorded earlier do not matter.
  size_t opened = sky::Application::openedURLs().size();
  Press("Banner");
  Step();
  ASSERT_EQ(sky::Application::openedURLs().size(), opened + 1);
  // With a start position of 0, rfind can match only at the front, which makes this a prefix test.
  EXPECT_EQ(sky::Application::openedURLs().back().rfind("https://", 0), 0u);
  EXPECT_EQ(closed, 1);
}

TEST_F(AdControllerTest, TheAutomatedPlayerSitsThroughAdsAndTakesTheReward) {
  StartHouseAds();
  service->SetAutomatedViewer(true);
  auto* c = MakeController();
  ASSERT_TRUE(StepUntil([&] { return c->rewardedReady() && c->interstitialAd->IsLoaded(); }));
  int rewards = 0;
  c->ShowRewardedAd([&](const Reward&) { ++rewards; });
  Step();
  EXPECT_EQ(Screen().kind, ads::ScreenKind::Rewarded);
  // About 9.5 of the ten seconds have passed, so nothing is paid yet. The next second crosses the
  // end, and the viewer closes the video without any press.
  RunFor(9.5f);
  EXPECT_EQ(rewards, 0);  // not a moment before the end
  RunFor(1);
  EXPECT_EQ(Screen().kind, ads::ScreenKind::None);
  EXPECT_EQ(rewards, 1);
  c->ShowInterstitialAd();
  // Past the interstitial's minimum time, after which the automated viewer closes it too.
  RunFor(3.5f);
  EXPECT_EQ(Screen().kind, ads::ScreenKind::None);
  EXPECT_FALSE(engine->appPaused());
}

TEST_F(AdControllerTest, WithoutAControllerPlacementsDoNothing) {
  StartHouseAds();
  GameObject* g = GameObject::Create("Panel");
  g->AddComponent<PanelAd>();
  g->AddComponent<ShowIntersetial>();
  Step(3);
  // Switching off and on runs the disable and enable paths of both placements, which must cope
  // with having no controller.
  g->SetActive(false);
  g->SetActive(true);
  Step();
  EXPECT_EQ(service->bannersShown(), 0u);
  EXPECT_EQ(Screen().kind, ads::ScreenKind::None);
}

}  // namespace
