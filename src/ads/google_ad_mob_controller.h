// The game's one gateway to ads. Every caller reaches it through `Instance`
// and skips its ad step when there is none, so a scene without the
// controller plays on with no ads at all.
//
// It initialises the ad SDK (platform/ads) once, keeps one interstitial and
// one rewarded video loading or loaded, makes and removes the two banner
// placements on request and passes the SDK's close events on to whatever the
// scene data binds. Every SDK callback arrives on the main thread at the
// start of a frame.
//
// Beyond the phone build's behaviour, three things are kept sound here:
// - A rewarded video that fails to load is asked for again, on real time,
//   after 2, 4, 8 ... up to 60 s, so a missed network moment does not cost
//   the player every later revive and unlock.
// - An ad is shown once: a show with no fresh video starts a load and pays
//   nothing, instead of putting up a video already watched.
// - A second controller (its scene loaded again) removes itself, and the
//   reward handler is held weakly: a handler whose object (or scene) has
//   gone with a scene change is dropped, not called.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/event.h"

namespace sky::ads {
class BannerView;
class InterstitialAd;
class RewardedInterstitialAd;
}  // namespace sky::ads

// The SDK's screen positions for banners.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// What a rewarded ad pays: the SDK's reward item.
struct Reward {
  std::string Type;
  double Amount = 0;
};

class GoogleAdMobController : public sky::Component {
  SKY_COMPONENT(GoogleAdMobController, sky::Component)
 public:
  static inline sky::Ref<GoogleAdMobController> Instance;

  std::string BannerTop_AdUnit_ID;
  std::string BannerMedium_AdUnit_ID;
  std::string Interstitial_AdUnit_ID;
  std::string RewardedInterstitial_AdUnit_ID;
  bool testAds = false;
  // The network's published test units, which `testAds` switches to.
  std::string TestBanner_AdUnit_ID = "skyramp-test/banner";
  std::string TestInterstitial_AdUnit_ID = "skyramp-test/interstitial";
  std::string TestRewarded_AdUnit_ID = "skyramp-test/rewarded-interstitial";
  std::string AdRequestKeyword = "stunt-driving-game";

  sky::Event OnAdClosedEvent_Banner_Top;
  sky::Event OnAdClosedEvent_Banner_Medium;
  sky::Event OnAdClosedEvent_Interstitial;
  sky::Event OnAdClosedEvent_Rewarded;

  // SDK ad objects, each empty until first made.
  std::shared_ptr<sky::ads::BannerView> bannerView_Top;
  std::shared_ptr<sky::ads::BannerView> bannerView_Medium;
  std::shared_ptr<sky::ads::InterstitialAd> interstitialAd;
  std::shared_ptr<sky::ads::RewardedInterstitialAd> rewardedInterstitialAd;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void RequestBannerAdTop(AdPosition adPosition);
  void RequestBannerAdMedium(AdPosition adPosition);
  void DestroyBannerAdTop();
  void DestroyBannerAdMedium();
  void RequestAndLoadInterstitialAd();
  void ShowInterstitialAd();
  void DestroyInterstitialAd();
  void RequestAndLoadRewardedInterstital();
  // `callback` runs only when the player has earned the reward, and only if
  // the scene that asked is still loaded then.
  void ShowRewardedAd(std::function<void(const Reward&)> callback);
  // The same, with the handler tied to `owner` instead: dropped if `owner`
  // is gone by the time the reward comes.
  void ShowRewardedAd(sky::Component* owner, std::function<void(const Reward&)> callback);

  // Whether an unused rewarded video is ready now (the menu's marker, tests).
  bool rewardedReady() const;
  bool rewardedLoading() const { return rewardedLoading_; }
  int rewardedFailures() const { return rewardedFailures_; }
  // Real seconds until the next retry of a failed rewarded load (0: none due).
  double rewardedRetryIn() const;

  // Internal steps, in the order the SDK drives them.
  void TestAdsCheck();
  void HandleInitCompleteAction(bool ok);
  void HandleAdFailedToPresent(const std::string& why);
  void HandleAdDidPresent();
  void HandleAdDidDismiss();
  void HandlePaidEvent(double value);

 private:
  void adLoadCallback(std::shared_ptr<sky::ads::RewardedInterstitialAd> ad, const std::string& error);
  std::shared_ptr<sky::ads::RewardedInterstitialAd> shownRewarded_;
  bool duplicate_ = false;
  bool rewardedLoading_ = false;
  int rewardedFailures_ = 0;
  double retryAt_ = -1;  // unscaled time of the next rewarded retry; < 0 none
  uint64_t rewardedLoad_ = 0;
};
