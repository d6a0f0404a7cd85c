#include "ads/google_ad_mob_controller.h"

SKY_REGISTER(GoogleAdMobController) {
  t.Field("BannerTop_AdUnit_ID", &GoogleAdMobController::BannerTop_AdUnit_ID);
  t.Field("BannerMedium_AdUnit_ID", &GoogleAdMobController::BannerMedium_AdUnit_ID);
  t.Field("Interstitial_AdUnit_ID", &GoogleAdMobController::Interstitial_AdUnit_ID);
  t.Field("RewardedInterstitial_AdUnit_ID", &GoogleAdMobController::RewardedInterstitial_AdUnit_ID);
  t.Field("testAds", &GoogleAdMobController::testAds);
  t.Method("RequestAndLoadInterstitialAd", &GoogleAdMobController::RequestAndLoadInterstitialAd);
  t.Method("ShowInterstitialAd", &GoogleAdMobController::ShowInterstitialAd);
  t.Method("DestroyInterstitialAd", &GoogleAdMobController::DestroyInterstitialAd);
  t.Method("RequestAndLoadRewardedInterstital", &GoogleAdMobController::RequestAndLoadRewardedInterstital);
  t.Method("DestroyBannerAdTop", &GoogleAdMobController::DestroyBannerAdTop);
  t.Method("DestroyBannerAdMedium", &GoogleAdMobController::DestroyBannerAdMedium);
}

void GoogleAdMobController::Awake() { Instance = this; }

void GoogleAdMobController::RequestBannerAdTop(AdPosition) {}
void GoogleAdMobController::RequestBannerAdMedium(AdPosition) {}
void GoogleAdMobController::DestroyBannerAdTop() {}
void GoogleAdMobController::DestroyBannerAdMedium() {}
void GoogleAdMobController::RequestAndLoadInterstitialAd() {}
void GoogleAdMobController::ShowInterstitialAd() {}
void GoogleAdMobController::DestroyInterstitialAd() {}
void GoogleAdMobController::RequestAndLoadRewardedInterstital() {}
void GoogleAdMobController::ShowRewardedAd(std::function<void(const Reward&)>) {}
