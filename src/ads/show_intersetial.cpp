/*
 * Asks the controller for its interstitial on enable; if none is loaded, nothing appears.
 */
#include "ads/show_intersetial.h"

#include "ads/google_ad_mob_controller.h"
#include "platform/core/codecs.h"

SKY_REGISTER(ShowIntersetial) {}

void ShowIntersetial::OnEnable() {
  if (GoogleAdMobController* c = GoogleAdMobController::Instance.get()) c->ShowInterstitialAd();
}
