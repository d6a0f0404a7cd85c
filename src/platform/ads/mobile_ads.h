// The advertising SDK: initialisation, banner, interstitial and rewarded
// interstitial ad objects with load, show, destroy and their events, and the
// ad screens themselves.
//
// Threads: ads load through an AdSource (ad_source.h), which may answer from
// a worker. Every callback of this file reaches the caller on the main
// thread, at one fixed point of the frame: the AdService's BeginFrame, right
// after input and the UI's pointer events and before any Update. Nothing
// here ever blocks on the network; an ad that has not arrived simply is not
// loaded yet.
//
// Screens: the SDK draws on its own canvas, above every game canvas.
// Banners sit at their BannerPosition at the standard banner (320x50) or
// medium rectangle (300x250) size, twice those in canvas units of a 1280x720
// screen, as on a landscape phone. Full-screen ads:
//   interstitial  the creative with its title; the close button appears after
//                 the creative's minimum view time (a "Close in N" count
//                 until then).
//   rewarded      a video with a visible countdown; the reward is granted
//                 only when the countdown ends. Its close button asks first
//                 whether to give up the reward; the countdown holds while
//                 it asks.
// A click on a creative opens its address (http/https only) with OpenURL.
// While a full-screen ad shows, the engine is in its application pause
// (Engine::SetAppPaused): the game stands still and silent, the ad runs on
// real time, and Escape or the gamepad's B (East) go to the ad: close when
// allowed, ask to give up, or back out of that question.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ads/ad_source.h"
#include "platform/core/engine.h"

namespace sky::ads {

enum class BannerPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

struct AdSize {
  int width = 320, height = 50;  // density-independent pixels
  static AdSize Banner() { return {320, 50}; }
  static AdSize MediumRectangle() { return {300, 250}; }
  bool operator==(const AdSize&) const = default;
};

struct AdRequest {
  std::vector<std::string> keywords;
};

struct Reward {
  std::string type;
  double amount = 0;
};

// What the service runs on.
struct AdServiceOptions {
  std::unique_ptr<AdSource> source;  // null: no ads at all
};

class BannerView;
class InterstitialAd;
class RewardedInterstitialAd;

// The ad screens, seen from outside (tests, the automated player).
enum class ScreenKind { None, Interstitial, Rewarded };
struct ScreenState {
  ScreenKind kind = ScreenKind::None;
  bool closeShown = false;     // the close button can be pressed
  bool askingToGiveUp = false; // the rewarded video's question is up
  bool rewardEarned = false;
  float remaining = 0;         // seconds until close (interstitial) or reward (rewarded)
  bool test = false;
  std::string title;
};

class AdService final : public EngineService {
 public:
  explicit AdService(AdServiceOptions options);
  ~AdService() override;
  static AdService* current();

  void BeginFrame() override;

  // Runs `fn` on the main thread at the next delivery point (callable from any thread).
  void Post(std::function<void()> fn);
  AdSource* source() const { return source_.get(); }

  ScreenState screen() const;
  size_t bannersShown() const;
  // An automated player (--autopilot) sits through every full-screen ad and
  // closes it with its own close button once that is allowed.
  void SetAutomatedViewer(bool on) { automatedViewer_ = on; }
  // The paths of the screen's buttons under the ad canvas, for tests and the
  // automated player that press them like a finger would.
  static constexpr const char* kCanvasName = "AdCanvas";

  // ---- used by the ad objects ----
  struct Screen;
  struct BannerSlot;
  bool initStarted = false;
  bool initialized = false;
  std::vector<std::function<void(bool, std::string)>> initWaiters;
  BannerSlot* ShowBanner(const std::shared_ptr<const Creative>& c, AdSize size, BannerPosition pos, const std::string& unit,
                         std::function<void()> onClosed);
  void RemoveBanner(BannerSlot* slot);
  // False when another full-screen ad is showing.
  bool ShowFullScreen(const std::shared_ptr<const Creative>& c, bool rewarded, const std::string& unit,
                      std::function<void()> onShown, std::function<void(Reward)> onReward, std::function<void()> onClosed);

 private:
  void EnsureCanvas();
  void Advance(float dt);
  void BuildFullScreen();
  void CloseFullScreen();
  void Click(const std::string& unit, const std::shared_ptr<const Creative>& c);

  std::unique_ptr<AdSource> source_;
  mutable std::mutex m_;
  std::vector<std::function<void()>> posted_;
  std::unique_ptr<Screen> screen_;
  std::vector<std::unique_ptr<BannerSlot>> banners_;
  Ref<GameObject> canvas_;
  bool automatedViewer_ = false;
};

class MobileAds {
 public:
  // Phones take this to pause the app behind a full-screen ad; the desktop
  // SDK always does, so it is only recorded.
  static void SetiOSAppPauseOnBackground(bool pause);
  static bool appPauseOnBackground();
  // Readies the source once; `done(ok, message)` runs on the main thread.
  // With no ad service nothing ever loads and `done` never runs.
  static void Initialize(std::function<void(bool, std::string)> done);
};

class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  static std::shared_ptr<BannerView> Create(std::string unit, AdSize size, BannerPosition position);
  ~BannerView();
  void LoadAd(const AdRequest& request);  // shows as soon as it has loaded
  void Destroy();
  bool isShowing() const { return slot_ != nullptr; }
  const std::string& unit() const { return unit_; }

  std::function<void()> OnBannerAdLoaded;
  std::function<void(std::string)> OnBannerAdLoadFailed;
  std::function<void()> OnAdFullScreenContentClosed;  // the player is back from a click

 private:
  BannerView() = default;
  std::string unit_;
  AdSize size_;
  BannerPosition position_ = BannerPosition::Bottom;
  AdService::BannerSlot* slot_ = nullptr;
  bool destroyed_ = false;
  uint64_t load_ = 0;
};

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
 public:
  static std::shared_ptr<InterstitialAd> Create(std::string unit);
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const { return creative_ != nullptr && !shown_ && !destroyed_; }
  // Shows a loaded ad once; does nothing otherwise.
  void Show();
  void Destroy() { destroyed_ = true; }

  std::function<void()> OnAdLoaded;
  std::function<void(std::string)> OnAdFailedToLoad;
  std::function<void()> OnAdClosed;

 private:
  InterstitialAd() = default;
  std::string unit_;
  std::shared_ptr<const Creative> creative_;
  bool shown_ = false;
  bool destroyed_ = false;
  uint64_t load_ = 0;
};

class RewardedInterstitialAd : public std::enable_shared_from_this<RewardedInterstitialAd> {
 public:
  // `done(ad, error)` on the main thread: an ad, or null with the reason.
  static void Load(std::string unit, const AdRequest& request,
                   std::function<void(std::shared_ptr<RewardedInterstitialAd>, std::string)> done);
  // Presents the ad once; the handler runs only when the countdown has ended.
  // An ad already shown fails to present (OnAdFailedToPresentFullScreenContent).
  void Show(std::function<void(Reward)> onReward);
  bool CanShowAd() const { return !shown_; }
  Reward reward() const;

  std::function<void(std::string)> OnAdFailedToPresentFullScreenContent;
  std::function<void()> OnAdDidPresentFullScreenContent;
  std::function<void()> OnAdDidDismissFullScreenContent;
  std::function<void(double)> OnPaidEvent;  // value in micros of the house currency

 private:
  RewardedInterstitialAd() = default;
  std::string unit_;
  std::shared_ptr<const Creative> creative_;
  bool shown_ = false;
};

}  // namespace sky::ads
