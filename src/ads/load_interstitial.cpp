/*
 * Keeps a single loader across scene loads and, one second after being asked, has the ad
 * controller load a new interstitial.
 */
#include "ads/load_interstitial.h"

#include "ads/google_ad_mob_controller.h"
#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

SKY_REGISTER(LoadInterstitial) {
  t.Method("LoadInterstitialByForce", &LoadInterstitial::LoadInterstitialByForce);
  t.Method("_loadInterstitial", &LoadInterstitial::_loadInterstitial);
}

void LoadInterstitial::Awake() {
  LoadInterstitial* live = Instance.get();
  // A loader already marked for destruction does not block its replacement.
  if (live && live != this && !live->gameObject()->destroyPending()) {
    sky::GameObject::Destroy(gameObject());
    return;
  }
  Instance = this;
  sky::DontDestroyOnLoad(gameObject());
}

void LoadInterstitial::LoadInterstitialByForce() { Invoke(&LoadInterstitial::_loadInterstitial, 1.0f); }

void LoadInterstitial::_loadInterstitial() {
  // The controller is looked up when the delay ends; if there is none by then, nothing is loaded.
  if (GoogleAdMobController* c = GoogleAdMobController::Instance.get()) c->RequestAndLoadInterstitialAd();
}
