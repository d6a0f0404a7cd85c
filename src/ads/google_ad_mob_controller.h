// The game's one gateway to ads. Every caller reaches it through `Instance`
// and skips its ad step when there is none, so a scene without the
// controller plays on with no ads at all.
//
// This is the interface the menu and the level flow call; the ad SDK under it
// lives in platform/ads. Until that SDK is wired in, nothing is shown: an
// interstitial request is a no-op and a rewarded request never calls back,
// exactly as when no video is available.
#pragma once

#include <functional>
#include <string>

#include "platform/core/component.h"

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

  void Awake() override;

  void RequestBannerAdTop(AdPosition adPosition);
  void RequestBannerAdMedium(AdPosition adPosition);
  void DestroyBannerAdTop();
  void DestroyBannerAdMedium();
  void RequestAndLoadInterstitialAd();
  void ShowInterstitialAd();
  void DestroyInterstitialAd();
  void RequestAndLoadRewardedInterstital();
  // `callback` runs only when the player has earned the reward.
  void ShowRewardedAd(std::function<void(const Reward&)> callback);
};
