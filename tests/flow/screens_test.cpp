// The splash sequence, the loading overlays and hops, the scene fader and
// the small UI animations, on a fresh engine; the rules the loading
// components put on the scenes that hold them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "flow/fadeinout.h"
#include "flow/hide_with_animator.h"
#include "flow/loading_script.h"
#include "flow/loadingscreen.h"
#include "flow/loadingscreen1.h"
#include "flow/scene_fader.h"
#include "flow/scene_rules.h"
#include "flow/size_animation.h"
#include "flow/splash_screen.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/assets.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "support/engine_fixture.h"

namespace fs = std::filesystem;
using sky::GameObject;

namespace {

// The time scale, the listener volume and the overlay count are static and outlive the engine.
// Without the reset, a test that ends paused would freeze the next one, and the alternation test
// would start on whichever overlay came next.
class ScreensTest : public sky::test::EngineTest {
 protected:
  void TearDown() override {
    sky::Time::SetTimeScale(1);
    sky::AudioListener::SetVolume(1);
    loadingscreen::count = 0;
    EngineTest::TearDown();
  }
};

// ---- splash -----------------------------------------------------------------

struct SplashTimeline {
  int brightenFrames = 0;      // frames from the start to full brightness (splash)
  double splashHeld = 0;       // seconds at full brightness
  int darkenFrames = 0;        // frames of falling brightness
  // Counted from the frame after the sprite swap up to and including the one that reaches full.
  int loadingBrightenFrames = 0;
  double loadingHeld = 0;      // seconds at full brightness before the next scene is asked for
  bool indicatorEarly = false; // the indicator showed before the loading picture was at full
  int events = 0;
};

// Watches the splash from outside: after each step it reads the image's red channel as brightness
// and its sprite, and sorts the frame into one of five phases. A phase only moves forward, so a
// splash that flickers or skips a part shows up as wrong counts rather than being smoothed over.
SplashTimeline RunSplash(ScreensTest*, std::function<void(float)> step, float dt) {
  GameObject* canvas = GameObject::Create("Canvas");
  GameObject* pic = GameObject::Create("Picture", canvas->transform());
  auto* img = pic->AddComponent<sky::Image>();
  GameObject* ring = GameObject::Create("Ring", pic->transform());
  auto splash = sky::Sprite::Create(sky::Texture::Create(4, 4)), loading = sky::Sprite::Create(sky::Texture::Create(4, 4));
  auto* s = GameObject::Create("Splash")->AddComponent<SplashScreen>();
  s->imageReference = img;
  s->splashImage = splash;
  s->loadingImage = loading;
  SplashTimeline t;
  s->_event.AddListener([&] { ++t.events; });
  // The splash is destroyed when the next scene loads, so the raw pointer may dangle after any
  // step; this reference turns false instead and is tested before the pointer is used.
  sky::Ref<SplashScreen> alive(s);
  int phase = 0;  // 0 brighten, 1 hold, 2 darken, 3 brighten loading, 4 hold
  // A normal run at 60 fps takes about 420 frames (18 + 180 + 19 + 20 + 180), so the cap only ends
  // a splash that never moves on.
  for (int f = 0; f < 2000 && alive && s->gameObject()->activeSelf(); ++f) {
    step(dt);
    if (!alive) break;  // the next scene replaced the splash (and its picture)
    float c = img->color.r;
    bool full = c >= 1.0f;
    // Sticky: one frame with the ring visible before the loading picture is at full brightness is
    // enough to fail the run.
    if (ring->activeSelf() && !(img->sprite == loading && full)) t.indicatorEarly = true;
    switch (phase) {
      case 0: ++t.brightenFrames; if (full) phase = 1; break;
      // The first frame below full already belongs to the darkening, so it is counted here and not
      // lost in the change of phase.
      case 1: if (full) t.splashHeld += dt; else { phase = 2; ++t.darkenFrames; } break;
      // The frame that first shows the loading picture is counted neither as darkening nor as
      // brightening.
      case 2: if (img->sprite == loading) { phase = 3; } else ++t.darkenFrames; break;
      case 3: ++t.loadingBrightenFrames; if (full) phase = 4; break;
      case 4: t.loadingHeld += dt; break;
    }
  }
  return t;
}

// The splash moves on to build index 1, so the folder lists a scene before the one it should
// reach. Frame counts must match at both rates while the holds match in seconds, which catches a
// fade turned time-based or a hold turned frame-based.
TEST_F(ScreensTest, SplashBrightensHoldsDarkensThenLoadingPictureThenNextSceneAt60And30Fps) {
  fs::path dir = fs::temp_directory_path() / ("skyramp-splash-" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  std::ofstream(dir / "build.json") << R"({"scenes": ["Zero", "Next"]})";
  std::ofstream(dir / "scenes/Next.json") << R"({"objects": []})";
  sky::Assets::SetContentRoot(dir.string());
  for (float fps : {60.0f, 30.0f}) {
    SCOPED_TRACE(fps);
    // The previous pass ended in the other scene, so each rate starts again from a new one.
    engine->NewScene("Zero");
    SplashTimeline t = RunSplash(this, [this](float dt) { Step(1, dt); }, 1.0f / fps);
    Step();
    EXPECT_EQ(sky::SceneManager::GetActiveScene()->name(), "Next");  // build index 1
    // Per-frame brightness: 0.1 → 1 in 18 frames; 0.95 → 0 in 19; 0 → 1 in 20, at any rate.
    EXPECT_EQ(t.brightenFrames, 18);
    EXPECT_EQ(t.darkenFrames, 19);
    EXPECT_EQ(t.loadingBrightenFrames, 20);
    // The holds are seconds, whatever the rate.
    EXPECT_NEAR(t.splashHeld, 3.0, 1.5 / fps);
    // One and a half frames of slack: 0.025 s at 60 fps, 0.05 s at 30.
    EXPECT_NEAR(t.loadingHeld, 3.0, 1.5 / fps);
    EXPECT_FALSE(t.indicatorEarly);
    EXPECT_EQ(t.events, 1);
  }
  fs::remove_all(dir);
}

// ---- loading overlays ---------------------------------------------------------

loadingscreen* MakeOverlay(GameObject*& a, GameObject*& b) {
  GameObject* g = GameObject::Create("Overlay");
  // Stays inactive until the pictures and addresses are set, so the component finds them filled in
  // when it starts.
  g->SetActive(false);
  a = GameObject::Create("CP1", g->transform());
  b = GameObject::Create("CP2", g->transform());
  auto* l = g->AddComponent<loadingscreen>();
  l->ads = {a, b};
  l->promotedGameUrl1 = "https://example.com/one";
  l->promotedGameUrl2 = "https://example.com/two";
  g->SetActive(true);
  return l;
}

// Three overlays in a row show the first picture, the second, then the first again, because the
// static count carries over from one instance to the next. The checks at 4.4 and 4.6 s bracket the
// lifetime from both sides.
TEST_F(ScreensTest, CrossPromotionOverlaysAlternateMuteAndGoAfterFourAndAHalfSeconds) {
  sky::Application::SetHeadless(true);
  const bool expectFirst[] = {true, false, true};
  for (bool first : expectFirst) {
    // Neither 0 nor 1, so the checks below show both that the overlay mutes and that it leaves the
    // volume at full, not at the earlier value.
    sky::AudioListener::SetVolume(0.6f);
    GameObject *a, *b;
    loadingscreen* l = MakeOverlay(a, b);
    // The overlay destroys its own object, so its end is read through a reference that turns
    // false.
    sky::Ref<GameObject> obj(l->gameObject());
    Step();
    EXPECT_EQ(a->activeSelf(), first);
    EXPECT_EQ(b->activeSelf(), !first);
    EXPECT_EQ(obj->scene(), sky::SceneManager::DontDestroyOnLoadScene());  // survives the load it covers
    EXPECT_EQ(sky::AudioListener::volume(), 0.0f);
    RunFor(4.4f);
    EXPECT_TRUE(obj);
    RunFor(0.2f);
    EXPECT_FALSE(obj);
    EXPECT_EQ(sky::AudioListener::volume(), 1.0f);
  }
  // The buttons open the pages even with no sound manager registered.
  GameObject *a, *b;
  loadingscreen* l = MakeOverlay(a, b);
  // The list may already hold entries, so only its growth is checked.
  size_t before = sky::Application::openedURLs().size();
  l->OnPress_CP2();
  ASSERT_EQ(sky::Application::openedURLs().size(), before + 1);
  EXPECT_EQ(sky::Application::openedURLs().back(), "https://example.com/two");
}

// Ten seconds is over twice the overlay's life, so it would be gone if its timer ran on real time.
TEST_F(ScreensTest, FrozenTimeKeepsTheOverlayAndItsSilence) {
  GameObject *a, *b;
  sky::Ref<GameObject> obj(MakeOverlay(a, b)->gameObject());
  sky::Time::SetTimeScale(0);
  RunFor(10);
  EXPECT_TRUE(obj);
  EXPECT_EQ(sky::AudioListener::volume(), 0.0f);
}

// The object's name decides what happens at the end: both bars fill, but only the object called
// MainLoading stays active.
TEST_F(ScreensTest, ProgressOverlayFillsInFourRealSecondsAndOnlyMainLoadingStays) {
  for (const char* name : {"MainLoading", "Loading"}) {
    SCOPED_TRACE(name);
    GameObject* g = GameObject::Create(name);
    g->SetActive(false);
    auto* bar = GameObject::Create("Bar", g->transform())->AddComponent<sky::Slider>();
    auto* l = g->AddComponent<loadingscreen1>();
    l->loadingBar = bar;
    g->SetActive(true);
    RunFor(2);
    EXPECT_NEAR(bar->value, 0.52f, 0.02f);
    RunFor(2.1f);
    EXPECT_EQ(g->activeSelf(), std::string(name) == "MainLoading");
    EXPECT_FLOAT_EQ(bar->value, 1.0f);
    EXPECT_FALSE(l->coolingDown);
  }
  // Paused: the real-time routine still ends; the bar (scaled) stays put.
  GameObject* g = GameObject::Create("Loading");
  g->SetActive(false);
  auto* bar = GameObject::Create("Bar", g->transform())->AddComponent<sky::Slider>();
  g->AddComponent<loadingscreen1>()->loadingBar = bar;
  // Time stops before the object is activated, so the bar never gets a scaled frame and must still
  // read exactly 0 when the routine ends.
  sky::Time::SetTimeScale(0);
  g->SetActive(true);
  RunFor(4.1f);
  EXPECT_FALSE(g->activeSelf());
  EXPECT_EQ(bar->value, 0.0f);
}

// ---- scene fader ----------------------------------------------------------------

SceneFader* MakeFader() {
  GameObject* g = GameObject::Create("Fade");
  auto* img = g->AddComponent<sky::Image>();
  auto* f = g->AddComponent<SceneFader>();
  f->img = img;
  return f;
}

// The image takes pointers while it is black and stops once it is clear; otherwise an invisible
// full-screen image would swallow the taps meant for the buttons below.
TEST_F(ScreensTest, FaderComesOutOfBlackInOneSecondAndClearLetsPointersThrough) {
  SceneFader* f = MakeFader();
  Step();
  EXPECT_GT(f->img->color.a, 0.95f);
  EXPECT_TRUE(f->img->raycastTarget);  // while black it holds the taps
  RunFor(1.05f);
  EXPECT_EQ(f->img->color.a, 0.0f);
  EXPECT_FALSE(f->img->raycastTarget);
}

TEST_F(ScreensTest, FadeToAMissingSceneStaysAndAFailedLoadFadesBackIn) {
  // A content folder of our own: one good scene, one that does not parse.
  fs::path dir = fs::temp_directory_path() / ("skyramp-fader-" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  std::ofstream(dir / "build.json") << R"({"scenes": ["Here"]})";
  std::ofstream(dir / "scenes/Here.json") << R"({"objects": []})";
  // Present but unparsable, and absent from the build list: the fader accepts it and darkens, so
  // the failure comes only at the load itself.
  std::ofstream(dir / "scenes/Broken.json") << "{ not json";
  sky::Assets::SetContentRoot(dir.string());

  SceneFader* f = MakeFader();
  // Lets the opening fade finish, so any alpha above 0 afterwards comes from the call under test.
  RunFor(1.1f);
  f->FadeTo("NoSuchScene");
  // From the scenes folder this name leads to build.json, a file that does exist; it must still
  // not count as a scene.
  EXPECT_FALSE(SceneFader::SceneExists("../build"));
  RunFor(0.5f);
  EXPECT_EQ(f->img->color.a, 0.0f);  // it never darkened
  sky::Ref<SceneFader> alive(f);
  f->FadeTo("Broken");
  RunFor(1.0f);
  EXPECT_GT(f->img->color.a, 0.95f);
  RunFor(1.2f);
  ASSERT_TRUE(alive);
  EXPECT_EQ(f->img->color.a, 0.0f);  // back in: the player is not left on black
  // The same fader is used again after the failure, which shows that a failed load does not leave
  // it stuck. On success it goes with the old scene.
  f->FadeTo("Here");
  RunFor(1.1f);
  EXPECT_FALSE(alive);  // the scene changed
  EXPECT_EQ(sky::SceneManager::GetActiveScene()->name(), "Here");
  fs::remove_all(dir);
}

// ---- UI animations -------------------------------------------------------------

TEST_F(ScreensTest, HeartbeatPulsesAndPopUpGrowsOnceAfterItsDelay) {
  GameObject* beat = GameObject::Create("Play");
  beat->AddComponent<SizeAnimation>();
  Step();  // Initialize after 0 s runs within the frame
  Step();
  EXPECT_NEAR(beat->transform()->localScale().x, 0.995f, 1e-4f);  // first one step down
  // Both start outside the possible range, so the first frame replaces them. At 0.005 a frame a
  // pulse from 1 to 1.5 and back takes about 200 frames, so 400 cover both ends.
  float top = 0, bottom = 10;
  for (int f = 0; f < 400; ++f) {
    Step();
    top = std::max(top, beat->transform()->localScale().x);
    bottom = std::min(bottom, beat->transform()->localScale().x);
  }
  EXPECT_NEAR(top, 1.5f, 0.01f);
  EXPECT_NEAR(bottom, 1.0f, 0.01f);

  GameObject* panel = GameObject::Create("Panel");
  panel->SetActive(false);
  auto* pop = panel->AddComponent<SizeAnimation>();
  pop->animationState = SizeAnimation::state::POPUP;
  pop->startDelay = 0.5f;
  panel->SetActive(true);
  // Just short of the 0.5 s delay: the panel must be held at size 0 while it waits, not shown at
  // full size first.
  RunFor(0.48f);
  EXPECT_EQ(panel->transform()->localScale().x, 0.0f);
  sky::Time::SetTimeScale(0);  // a paused game's panels still grow (once started)
  sky::Time::SetTimeScale(1);
  int frames = 0;
  // The flag is still false until the delay has run out, so the first pass is forced; after that
  // the loop follows the growth to its end.
  while (pop->mStart || frames == 0) {
    Step();
    if (++frames > 1000) break;
  }
  // Growing from 0 to just past 1.5 at 0.005 a frame takes a little over 300 frames.
  EXPECT_NEAR(frames, 302, 3);
  EXPECT_GT(panel->transform()->localScale().x, 1.5f);
  EXPECT_LT(panel->transform()->localScale().x, 1.51f);
}

TEST_F(ScreensTest, FadeinoutClearsAfterASecondAndHideDeactivates) {
  GameObject* g = GameObject::Create("Toast");
  g->SetActive(false);
  auto* img = g->AddComponent<sky::Image>();
  img->color.a = 0;
  g->AddComponent<Fadeinout>();
  g->SetActive(true);
  RunFor(0.5f);
  EXPECT_GT(img->color.a, 0.0f);
  RunFor(0.6f);
  EXPECT_EQ(img->color.a, 0.0f);
  // The object has no animator here, and hiding must still deactivate it within the call.
  g->AddComponent<HideWithAnimator>()->Hide();
  EXPECT_FALSE(g->activeSelf());
}

// ---- scene rules ---------------------------------------------------------------

TEST_F(ScreensTest, HopsInTheSceneTheyLoadAndNestedSurvivorsAreRefused) {
  // Each scene's place in the build list matters, since a hop is judged by the index it loads.
  // Zero is the valid case: its hop leads on to index 1 and its overlay is a root object.
  fs::path dir = fs::temp_directory_path() / ("skyramp-rules-" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  std::ofstream(dir / "build.json") << R"({"scenes": ["Zero", "One", "Two"]})";
  std::ofstream(dir / "scenes/Zero.json") << R"({"objects": [{"name": "Hop", "components": [{"type": "LoadingScript"}]},
      {"name": "Overlay", "components": [{"type": "loadingscreen"}]}]})";
  // This scene is itself build index 1, the one its hop loads, so it would reload itself without
  // end.
  std::ofstream(dir / "scenes/One.json") << R"({"objects": [{"name": "Hop", "components": [{"type": "LoadingScript"}]}]})";
  // Two faults in one scene: an overlay that must survive a load but sits under a parent, and a
  // wait that loads index 2, this very scene. They are reported in the order of the tree.
  std::ofstream(dir / "scenes/Two.json") << R"({"objects": [{"name": "UI", "children": [
      {"name": "Overlay", "components": [{"type": "loadingscreen"}]},
      {"name": "Wait", "components": [{"type": "WaitForNextScene"}]}]}]})";
  sky::Assets::SetContentRoot(dir.string());
  EXPECT_TRUE(flow::CheckScene("Zero").empty());
  auto one = flow::CheckScene("One");
  // An assertion rather than an expectation, because the next check indexes into the list.
  ASSERT_EQ(one.size(), 1u);
  EXPECT_NE(one[0].find("scenes/One.json: Hop: LoadingScript loads build index 1"), std::string::npos) << one[0];
  auto two = flow::CheckScene("Two");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_NE(two[0].find("UI/Overlay: loadingscreen"), std::string::npos) << two[0];
  EXPECT_NE(two[1].find("UI/Wait: WaitForNextScene loads build index 2"), std::string::npos) << two[1];

  // The components refuse too: no endless reload, no half-kept tree.
  std::string err;
  ASSERT_TRUE(engine->LoadSceneNow("One", sky::LoadSceneMode::Single, &err)) << err;
  RunFor(9);
  EXPECT_EQ(sky::SceneManager::GetActiveScene()->name(), "One");
  // No delayed load is left waiting either; the active scene's name alone could not tell a reload
  // of the same scene from none.
  EXPECT_EQ(engine->pendingCallCount(), 0u);
  ASSERT_TRUE(engine->LoadSceneNow("Two", sky::LoadSceneMode::Single, &err)) << err;
  Step();
  EXPECT_NE(GameObject::Find("UI"), nullptr);
  // Had the nested overlay been kept across loads, its whole parent tree would have moved along
  // with it.
  EXPECT_NE(GameObject::Find("UI")->scene(), sky::SceneManager::DontDestroyOnLoadScene());
  RunFor(4);  // past the hop's 3 s: it refused to reload its own scene
  EXPECT_EQ(sky::SceneManager::GetActiveScene()->name(), "Two");
  EXPECT_NE(GameObject::Find("UI"), nullptr);
  fs::remove_all(dir);
}

TEST(ShippedScenes, FollowTheLoadingRules) {
  // Earlier tests point the content root at temporary folders, so it is set back before the
  // shipped scenes are checked.
  sky::Assets::SetContentRoot(SKY_CONTENT_DIR);
  for (const auto& e : fs::directory_iterator(fs::path(SKY_CONTENT_DIR) / "scenes")) {
    std::string name = e.path().stem().string();
    auto problems = flow::CheckScene(name);
    // The message is built only when the expectation fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << name << ": " << problems.front();
  }
}

}  // namespace
