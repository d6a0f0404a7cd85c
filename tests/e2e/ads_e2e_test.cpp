// Ads in the whole game, headless: the gameplay scene with its real
// services, its ads once from the built-in house ads and once from
// skyramp-adserver, which each test starts on a free loopback port. The
// network cases check that a server that is down, empty, slow or broken
// costs the player nothing but the ad.
#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ads/google_ad_mob_controller.h"
#include "e2e/in_process_game.h"
#include "ads/load_interstitial.h"
#include "menu/car_selection_scene.h"
#include "menu/game_main_menu_manager.h"
#include "platform/ads/mobile_ads.h"
#include "platform/analytics/analytics.h"
#include "platform/app/app.h"
#include "platform/app/services.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/texture.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/button.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "play/auto_driver.h"
#include "play/game_action_manager.h"
#include "play/my_level_manager.h"
#include "state/database_strings.h"
#include "state/global_script.h"

extern char** environ;

namespace fs = std::filesystem;
namespace ads = sky::ads;
using sky::PrefsStore;

namespace {

// skyramp-adserver as a child process; its output is collected as it comes.
class AdServer {
 public:
  explicit AdServer(const std::vector<std::string>& extra) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::vector<std::string> args = {SKY_BINARY_DIR "/skyramp-adserver", "--port", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    FILE* out = fdopen(fds[0], "r");
    char line[512];
    if (pid_ > 0 && fgets(line, sizeof line, out)) {
      std::string l = line;
      size_t at = l.find("http://");
      if (at != std::string::npos) url_ = l.substr(at, l.find_first_of("\r\n", at) - at);
    }
    reader_ = std::thread([this, out] {
      char buf[512];
      while (fgets(buf, sizeof buf, out)) {
        std::lock_guard<std::mutex> l(m_);
        log_ += buf;
      }
      fclose(out);
    });
  }
  ~AdServer() { Stop(); }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      // A server that does not stop must not hang the tests.
      int st = 0;
      for (int i = 0; i < 500 && waitpid(pid_, &st, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (waitpid(pid_, &st, WNOHANG) == 0) {
        ADD_FAILURE() << "skyramp-adserver did not stop on SIGTERM";
        kill(pid_, SIGKILL);
        waitpid(pid_, &st, 0);
      }
      pid_ = -1;
    }
    if (reader_.joinable()) reader_.join();
  }
  const std::string& url() const { return url_; }
  std::string log() {
    std::lock_guard<std::mutex> l(m_);
    return log_;
  }

 private:
  pid_t pid_ = -1;
  std::string url_;
  std::thread reader_;
  std::mutex m_;
  std::string log_;
};

class AdsFlow : public ::testing::Test {
 protected:
  void Start(const std::string& adServer, const std::string& scene = "GamePlay") {
    static int n = 0;
    data_ = fs::temp_directory_path() / ("skyramp-ads-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    fs::remove_all(data_);
    fs::create_directories(data_);
    std::string err;
    ASSERT_TRUE(game_.Start(data_, err, [&](sky::app::Options& o) { o.adServer = adServer; })) << err;
    engine_ = game_.engine();
    PrefsStore::SetInt(DatabaseStrings::SelectedMode, 0);
    PrefsStore::SetInt(DatabaseStrings::PreProfile, 1);
    ASSERT_TRUE(engine_->LoadSceneNow(scene, sky::LoadSceneMode::Single, &err)) << err;
    EXPECT_TRUE(engine_->loadErrors.empty()) << engine_->loadErrors.front();
  }
  void TearDown() override {
    game_.Stop();
    if (!data_.empty()) fs::remove_all(data_);
  }
  void Frame() { game_.Frame(); }
  // Frames as fast as they come: a game that waited on the network would show here.
  bool RunUntil(const std::function<bool()>& done, float seconds) { return game_.RunUntil(done, seconds); }
  void RunFor(float seconds) { game_.RunFor(seconds); }
  // Frames with real time between them, for answers to come off the network.
  bool RunUntilReal(const std::function<bool()>& done, float realSeconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<float>(realSeconds);
    while (std::chrono::steady_clock::now() < until) {
      if (done()) return true;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  static GameActionManager* Gam() { return GameActionManager::instance.get(); }
  static GoogleAdMobController* Ads() { return GoogleAdMobController::Instance.get(); }
  static ads::ScreenState Screen() { return ads::AdService::current()->screen(); }
  static sky::GameObject* At(const std::string& root, const std::string& path) {
    return e2e::InProcessGame::At(root, path);
  }
  static void Hold(const std::string& control, bool down) {
    auto* e = At("HUD", control)->GetComponent<sky::EventTrigger>();
    (down ? e->pointerDown : e->pointerUp).Invoke();
  }
  static void Tap(const std::string& root, const std::string& path) {
    sky::GameObject* g = At(root, path);
    ASSERT_NE(g, nullptr) << root << "/" << path;
    g->GetComponent<sky::Button>()->onClick.Invoke();
  }
  static bool Active(sky::GameObject* g) { return e2e::InProcessGame::Active(g); }
  static bool HudOn() { return Gam() && Active(Gam()->Ui_Canves.get()); }
  static bool Interstitial() { return Ads() && Ads()->interstitialAd && Ads()->interstitialAd->IsLoaded(); }
  void WaitForControl() {
    ASSERT_TRUE(RunUntil([] { return Gam() && static_cast<bool>(Gam()->selectedVehicle); }, 5));
    double spawned = sky::Time::time();
    ASSERT_TRUE(RunUntil(HudOn, 40));
    EXPECT_NEAR(sky::Time::time() - spawned, 13.5, 0.25);  // no ad step held the countdown up
  }
  // Turn left until the nose points off the deck, then straight on over the
  // edge (held all the way, a car with grip may just drive round in circles).
  void DriveOffTheDeck() {
    Hold("Gas", true);
    Hold("LeftSteer", true);
    ASSERT_TRUE(RunUntil([] { return Active(Gam()->failPanal.get()) ||
                                     Gam()->selectedVehicle->transform()->forward().x < -0.7f; }, 10));
    Hold("LeftSteer", false);
    ASSERT_TRUE(RunUntil([] { return Active(Gam()->failPanal.get()); }, 30));
    Hold("Gas", false);
  }

  // Revive by video, then Restart from the pause panel with an interstitial.
  void PlayWithAds(bool fromServer) {
    WaitForControl();
    ASSERT_TRUE(RunUntilReal([] { return Interstitial() && Ads()->rewardedReady(); }));
    sky::Vec3 revivePoint = sky::GameObject::Find("RevivePoint")->transform()->position();
    DriveOffTheDeck();

    Tap("Panels", "FailPanel/WatchVideo");
    Frame();
    ASSERT_EQ(Screen().kind, ads::ScreenKind::Rewarded);
    EXPECT_EQ(Screen().test, false);
    EXPECT_TRUE(engine_->appPaused());
    // The video runs on real time alone: the game's clocks stand still.
    double t = sky::Time::time();
    ASSERT_TRUE(RunUntil([] { return Screen().rewardEarned; }, 30));
    EXPECT_EQ(sky::Time::time(), t);
    EXPECT_TRUE(Active(Gam()->failPanal.get()));  // nothing paid before the close
    Tap(ads::AdService::kCanvasName, "Rewarded/Close");
    ASSERT_TRUE(RunUntil([] { return !Active(Gam()->failPanal.get()); }, 2));
    EXPECT_LT(glm::length(Gam()->selectedVehicle->transform()->position() - revivePoint), 0.5f);
    RunFor(0.5f);
    EXPECT_EQ(sky::Time::timeScale(), 1.0f);
    EXPECT_TRUE(HudOn());

    // Restart from the pause panel: the interstitial, then the reload.
    Tap("HUD", "Pause");
    GameActionManager* before = Gam();
    Tap("Panels", "PausePanel/Restart");
    Frame();
    ASSERT_EQ(Screen().kind, ads::ScreenKind::Interstitial);
    ASSERT_TRUE(RunUntil([] { return Screen().closeShown; }, 30));
    EXPECT_EQ(Gam(), before);  // the reload waits behind the ad
    Tap(ads::AdService::kCanvasName, "Interstitial/Close");
    ASSERT_TRUE(RunUntil([before] { return Gam() && Gam() != before; }, 5));
    // One controller for the run, and the next interstitial on its way.
    RunFor(1.5f);
    EXPECT_EQ(sky::GameObject::FindObjectsOfType<GoogleAdMobController>().size(), 1u);
    EXPECT_TRUE(RunUntilReal(Interstitial));
    (void)fromServer;
  }

  fs::path data_;
  e2e::InProcessGame game_;
  sky::Engine* engine_ = nullptr;
};

// ---- the menu's ads: banner on the lists, interstitial before a level, rewarded unlock ----

class MenuAds : public AdsFlow {
 protected:
  static GameMainMenuManager* Menu() { return GameMainMenuManager::instance.get(); }
  static size_t Banners() { return ads::AdService::current()->bannersShown(); }
  static int Unlocked() { return PrefsStore::GetInt(DatabaseStrings::ModeCarrerUnlockState, 1); }
  // A finger on the middle of a menu control, as a player taps it (an ad
  // screen above it would take the tap).
  void Press(const std::string& root, const std::string& path) {
    sky::GameObject* g = At(root, path);
    ASSERT_TRUE(Active(g)) << root << "/" << path;
    sky::Vec2 c = g->GetComponent<sky::RectTransform>()->screenRect().center();
    sky::Input::SimulatePointerDown(0, c);
    sky::Input::SimulatePointerUp(0, c);
    RunFor(0.1f);
  }

  // A plain start: the splash (which brings the run's ad controller), the
  // hop, the menu; then the play flow down to a level with every ad.
  void PlayTheMenu() {
    ASSERT_TRUE(RunUntil([] { return Menu() && CarSelectionScene::Insatnce() &&
                                     CarSelectionScene::Insatnce()->IsCarAvailable() &&
                                     !Active(Menu()->Loading.get()); }, 30));
    ASSERT_EQ(sky::GameObject::FindObjectsOfType<GoogleAdMobController>().size(), 1u);
    EXPECT_EQ(Banners(), 0u);  // the main menu carries none

    const std::string levels = "LevelSelection/Scroller/Content/";
    Press("MenuCanvas", "MainMenu/Play");
    ASSERT_TRUE(RunUntilReal([] { return Banners() == 1; }));  // environment list
    Press("MenuCanvas", "EnvironmentSelection/Env0");
    EXPECT_EQ(Banners(), 1u);  // mode list
    Press("MenuCanvas", "ModeSelection/Mode0");
    ASSERT_EQ(Menu()->windowsState, WindowsState::LevelSelection);
    ASSERT_TRUE(RunUntilReal([] { return Banners() == 1; }));  // level list (a fresh banner)
    Press("MenuCanvas", "TopBar/Settings");
    EXPECT_EQ(Banners(), 0u);  // settings
    Press("MenuCanvas", "SettingPanel/Box/Done");
    ASSERT_EQ(Menu()->windowsState, WindowsState::LevelSelection);
    ASSERT_TRUE(RunUntilReal([] { return Banners() == 1; }));

    // The video marker: given up early it unlocks nothing...
    ASSERT_TRUE(RunUntilReal([] { return Ads()->rewardedReady(); }));
    ASSERT_TRUE(Active(At("MenuCanvas", levels + "Level02/Lock/Video")));
    RunFor(0.1f);
    EXPECT_EQ(At("MenuCanvas", levels + "Level02/Lock/Video")->GetComponent<sky::Image>()->color.a, 1.0f);
    Press("MenuCanvas", levels + "Level02");
    ASSERT_EQ(Screen().kind, ads::ScreenKind::Rewarded);
    EXPECT_TRUE(engine_->appPaused());
    RunFor(1);
    Tap(ads::AdService::kCanvasName, "Rewarded/Close");
    RunFor(0.1f);
    ASSERT_TRUE(Screen().askingToGiveUp);
    Tap(ads::AdService::kCanvasName, "Rewarded/GiveUp/Box/CloseVideo");
    RunFor(0.5f);
    EXPECT_EQ(Screen().kind, ads::ScreenKind::None);
    EXPECT_EQ(Unlocked(), 1);
    EXPECT_TRUE(Active(At("MenuCanvas", levels + "Level02/Lock")));
    // ...watched to the end it unlocks exactly the one level, and starts none.
    ASSERT_TRUE(RunUntilReal([] { return Ads()->rewardedReady(); }));
    Press("MenuCanvas", levels + "Level02");
    ASSERT_EQ(Screen().kind, ads::ScreenKind::Rewarded);
    ASSERT_TRUE(RunUntil([] { return Screen().rewardEarned; }, 40));
    EXPECT_EQ(Unlocked(), 1);  // paid at the close
    Tap(ads::AdService::kCanvasName, "Rewarded/Close");
    RunFor(0.5f);
    EXPECT_EQ(Unlocked(), 2);
    EXPECT_FALSE(Active(At("MenuCanvas", levels + "Level02/Lock")));
    EXPECT_TRUE(Active(At("MenuCanvas", levels + "Level03/Lock/Video")));
    EXPECT_EQ(Menu()->windowsState, WindowsState::LevelSelection);

    // A level: the interstitial first, and the 5 s wait only after it closes.
    ASSERT_TRUE(RunUntilReal(Interstitial));
    Press("MenuCanvas", levels + "Level02");
    EXPECT_EQ(Banners(), 0u);
    ASSERT_EQ(Screen().kind, ads::ScreenKind::Interstitial);
    EXPECT_TRUE(engine_->appPaused());
    RunFor(8);  // longer than the wait: the game stands still behind the ad
    EXPECT_NE(Menu(), nullptr);
    EXPECT_EQ(Gam(), nullptr);
    ASSERT_TRUE(RunUntil([] { return Screen().closeShown; }, 30));
    Tap(ads::AdService::kCanvasName, "Interstitial/Close");
    double closed = sky::Time::time();
    ASSERT_TRUE(RunUntil([] { return Gam() && !Menu(); }, 7));
    EXPECT_NEAR(sky::Time::time() - closed, 5.0, 0.3);
    EXPECT_EQ(PrefsStore::GetInt(DatabaseStrings::SelectedLevel, -1), 1);
    EXPECT_EQ(Banners(), 0u);

    // Back to the menu: still the run's one controller.
    sky::SceneManager::LoadScene("mainmenu_scene1");
    ASSERT_TRUE(RunUntil([] { return Menu() != nullptr; }, 3));
    RunFor(0.5f);
    EXPECT_EQ(sky::GameObject::FindObjectsOfType<GoogleAdMobController>().size(), 1u);
    EXPECT_EQ(sky::GameObject::FindObjectsOfType<LoadInterstitial>().size(), 1u);
  }
};

TEST_F(MenuAds, HouseAdsOnTheListsBeforeALevelAndForTheNextLevel) {
  Start("", "Splash");
  PlayTheMenu();
}

TEST_F(MenuAds, AdServerAdsOnTheListsBeforeALevelAndForTheNextLevel) {
  AdServer server({});
  ASSERT_FALSE(server.url().empty());
  Start(server.url(), "Splash");
  PlayTheMenu();
  game_.Stop();  // the last events go out before the server stops
  server.Stop();
  std::string log = server.log();
  for (const char* line : {"ad skyramp/banner-top banner:", "event reward unit=skyramp/rewarded-interstitial",
                           "event close unit=skyramp/interstitial"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST_F(AdsFlow, HouseAdsReviveAndRestartWithNoNetwork) {
  Start("");
  PlayWithAds(false);
}

TEST_F(AdsFlow, AdServerAdsReviveAndRestartAndHearWhatThePlayerSaw) {
  AdServer server({});
  ASSERT_FALSE(server.url().empty());
  Start(server.url());
  PlayWithAds(true);
  game_.Stop();  // the last events go out before the server stops
  server.Stop();
  std::string log = server.log();
  for (const char* line : {"init", "ad skyramp/rewarded-interstitial rewarded:", "ad skyramp/interstitial interstitial:",
                           "event impression unit=skyramp/rewarded-interstitial", "event reward unit=skyramp/rewarded-interstitial",
                           "event close unit=skyramp/interstitial"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

struct BrokenNetwork {
  const char* name;
  const char* rule;  // for every unit; empty: the server is stopped before the game starts
  bool answers = true;  // false: the server is still thinking while the level is played
};

class AdsOnABrokenNetwork : public AdsFlow, public ::testing::WithParamInterface<BrokenNetwork> {};

TEST_P(AdsOnABrokenNetwork, TheGameGoesOnWithNoAdAndNeverWaits) {
  std::vector<std::string> args;
  if (*GetParam().rule) args = {"--unit", std::string("*:") + GetParam().rule};
  AdServer server(args);
  ASSERT_FALSE(server.url().empty());
  if (!*GetParam().rule) server.Stop();
  Start(server.url());
  WaitForControl();
  // Let the network answer (or time out), with the game running all along.
  if (GetParam().answers) ASSERT_TRUE(RunUntilReal([] { return Ads()->rewardedFailures() >= 1; }));
  else {
    // Still thinking: nothing has come back yet (on a loaded machine the
    // request may not even have gone out), and nothing is ready to show.
    EXPECT_EQ(Ads()->rewardedFailures(), 0);
    EXPECT_FALSE(Ads()->rewardedReady());
  }
  EXPECT_FALSE(Interstitial());

  DriveOffTheDeck();
  Tap("Panels", "FailPanel/WatchVideo");
  RunFor(0.5f);
  EXPECT_EQ(Screen().kind, ads::ScreenKind::None);
  EXPECT_FALSE(engine_->appPaused());
  EXPECT_TRUE(Active(Gam()->failPanal.get()));  // the offer stays; Restart still works
  GameActionManager* before = Gam();
  Tap("Panels", "FailPanel/Restart");
  EXPECT_EQ(Screen().kind, ads::ScreenKind::None);
  ASSERT_TRUE(RunUntil([before] { return Gam() && Gam() != before; }, 2));
  EXPECT_TRUE(RunUntil([] { return static_cast<bool>(Gam()->selectedVehicle); }, 5));
}

INSTANTIATE_TEST_SUITE_P(Cases, AdsOnABrokenNetwork,
                         ::testing::Values(BrokenNetwork{"Stopped", ""}, BrokenNetwork{"NoFill", "fill=0"},
                                           BrokenNetwork{"Slow", "latency=4000", false},
                                           BrokenNetwork{"HttpErrors", "status=503"},
                                           BrokenNetwork{"BadJson", "badjson"}, BrokenNetwork{"Oversized", "oversize"},
                                           BrokenNetwork{"BadPicture", "badimage"},
                                           BrokenNetwork{"HugePicture", "hugeimage"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The network source alone, against the server: what it takes and what it refuses.
TEST(NetworkSource, FillsTestUnitsAndRefusesSlowOversizedAndForeignAnswers) {
  AdServer server({"--unit", "slow:latency=1500", "--unit", "big:oversize", "--unit", "huge:hugeimage"});
  ASSERT_FALSE(server.url().empty());
  ads::NetworkLimits limits;
  limits.readSeconds = 0.3f;
  std::string err;
  auto source = ads::MakeNetworkSource(server.url(), limits, err);
  ASSERT_NE(source, nullptr) << err;
  struct Case {
    const char* unit;
    bool filled;
  } cases[] = {{"skyramp-test/rewarded-interstitial", true}, {"slow", false}, {"big", false}, {"huge", false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.unit);
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    ads::AdResponse got;
    source->Request(k.unit, ads::AdFormat::Rewarded, [&](ads::AdResponse r) {
      std::lock_guard<std::mutex> l(m);
      got = std::move(r);
      done = true;
      cv.notify_all();
    });
    std::unique_lock<std::mutex> l(m);
    ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] { return done; }));
    EXPECT_EQ(got.filled, k.filled) << got.error;
    if (k.filled) {
      ASSERT_NE(got.creative->image, nullptr);
      EXPECT_GT(got.creative->image->width(), 0);
      EXPECT_TRUE(got.creative->test);
      EXPECT_EQ(got.creative->title.rfind("Test ad", 0), 0u);
    } else {
      EXPECT_FALSE(got.error.empty());
    }
  }
  // Only web addresses make a source.
  EXPECT_EQ(ads::MakeNetworkSource("file:///etc/passwd", limits, err), nullptr);
  EXPECT_NE(err.find("http://"), std::string::npos);
}

// A server that answers with fields of the wrong type: every one is a failed
// request (or a failed start), never an abort of the game.
TEST(NetworkSource, AnswersWithFieldsOfTheWrongTypeFailTheRequest) {
  struct Case {
    const char* init;  // the /v1/init answer
    const char* ad;    // the /v1/ad answer
    bool started, filled;
  } cases[] = {
      {R"({"ok":"yes"})", R"({"fill":false})", false, false},
      {R"({"ok":1})", R"({"fill":false})", false, false},
      {R"({"ok":true,"network":7})", R"({"fill":false})", false, false},
      {R"([true])", R"({"fill":false})", false, false},
      {R"({"ok":true})", R"({"fill":"true"})", true, false},
      {R"({"ok":true})", R"({"fill":1})", true, false},
      {R"({"ok":true})", R"({"fill":null})", true, false},
      {R"({"ok":true})", R"({"fill":true,"ad":"house"})", true, false},
      {R"({"ok":true})", R"({"fill":true,"ad":{"id":5}})", true, false},
      {R"({"ok":true})", R"({"fill":true,"ad":{}})", true, false},
      {R"({"ok":true})", R"({"fill":true,"ad":{"id":"a","title":["x"]}})", true, false},
      {R"({"ok":true})", R"({"fill":true,"ad":{"id":"a","test":"no"}})", true, false},
      {R"({"ok":true})", R"({"fill":true,"ad":{"id":"a","reward":5}})", true, false},
      {R"({"ok":true})", R"({"fill":true,"ad":{"id":"a","reward":{"amount":"9"}}})", true, false},
      {R"({"ok":true})", R"({"fill":true,"ad":{"id":"a","videoSeconds":"15"}})", true, false},
      {R"({"ok":true})", R"({"fill":true,"ad":{"id":"a","image":3}})", true, false},
      {R"({"ok":true})", R"({"fill":true,"ad":{"id":"a","image":"http://elsewhere/x.png"}})", true, false},
      // Well typed, with values past any sane range: filled, and made sane.
      {R"({"ok":true,"network":"n"})", R"({"fill":true,"ad":{"id":"a","videoSeconds":1e300,"reward":{"amount":-4}}})",
       true, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.init) + " / " + k.ad);
    httplib::Server srv;
    srv.Get("/v1/init", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content(k.init, "application/json");
    });
    srv.Get("/v1/ad", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content(k.ad, "application/json");
    });
    int port = srv.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serve([&] { srv.listen_after_bind(); });
    std::string err;
    auto source = ads::MakeNetworkSource("http://127.0.0.1:" + std::to_string(port), ads::NetworkLimits{}, err);
    ASSERT_NE(source, nullptr) << err;
    std::mutex m;
    std::condition_variable cv;
    int answers = 0;
    bool started = false;
    ads::AdResponse got;
    source->Init([&](bool ok, std::string) {
      std::lock_guard<std::mutex> l(m);
      started = ok;
      ++answers;
      cv.notify_all();
    });
    source->Request("unit", ads::AdFormat::Rewarded, [&](ads::AdResponse r) {
      std::lock_guard<std::mutex> l(m);
      got = std::move(r);
      ++answers;
      cv.notify_all();
    });
    {
      std::unique_lock<std::mutex> l(m);
      EXPECT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] { return answers == 2; }));
    }
    source.reset();
    srv.stop();
    serve.join();
    EXPECT_EQ(started, k.started);
    EXPECT_EQ(got.filled, k.filled) << got.error;
    if (k.filled) {
      EXPECT_LE(got.creative->videoSeconds, 60);
      EXPECT_GE(got.creative->rewardAmount, 0);
    } else {
      EXPECT_FALSE(got.error.empty());
    }
  }
}

TEST(AdServerCommandLine, HelpDocumentsEveryOption) {
  FILE* p = ::popen(SKY_BINARY_DIR "/skyramp-adserver --help", "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  EXPECT_EQ(::pclose(p), 0);
  for (const char* o : {"--bind", "--port", "--creatives", "--unit", "fill=", "latency=", "status=", "badjson",
                        "oversize", "badimage", "hugeimage", "127.0.0.1", "--help"})
    EXPECT_NE(out.find(o), std::string::npos) << o;
}

}  // namespace
