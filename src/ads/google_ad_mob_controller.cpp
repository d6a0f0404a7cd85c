/*
 * Drives the game's banners, interstitial and rewarded video through the ad SDK. Awake settles
 * which controller stays and which unit ids it uses, Start initialises the SDK, and the SDK's
 * answer begins the first interstitial and rewarded loads. A rewarded load ends in adLoadCallback,
 * which either keeps the ad or sets a retry time that Update watches, and dismissing a shown video
 * starts the next load. Callbacks given to the SDK check a reference to the controller first, so
 * one that arrives after the controller is gone does nothing.
 */
#include "ads/google_ad_mob_controller.h"

#include <algorithm>

#include "platform/ads/mobile_ads.h"
#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

SKY_REGISTER(GoogleAdMobController) {
  t.Field("BannerTop_AdUnit_ID", &GoogleAdMobController::BannerTop_AdUnit_ID);
  t.Field("BannerMedium_AdUnit_ID", &GoogleAdMobController::BannerMedium_AdUnit_ID);
  t.Field("Interstitial_AdUnit_ID", &GoogleAdMobController::Interstitial_AdUnit_ID);
  t.Field("RewardedInterstitial_AdUnit_ID", &GoogleAdMobController::RewardedInterstitial_AdUnit_ID);
  t.Field("testAds", &GoogleAdMobController::testAds);
  t.Field("TestBanner_AdUnit_ID", &GoogleAdMobController::TestBanner_AdUnit_ID);
  t.Field("TestInterstitial_AdUnit_ID", &GoogleAdMobController::TestInterstitial_AdUnit_ID);
  t.Field("TestRewarded_AdUnit_ID", &GoogleAdMobController::TestRewarded_AdUnit_ID);
  t.Field("AdRequestKeyword", &GoogleAdMobController::AdRequestKeyword);
  t.Field("OnAdClosedEvent_Banner_Top", &GoogleAdMobController::OnAdClosedEvent_Banner_Top);
  t.Field("OnAdClosedEvent_Banner_Medium", &GoogleAdMobController::OnAdClosedEvent_Banner_Medium);
  t.Field("OnAdClosedEvent_Interstitial", &GoogleAdMobController::OnAdClosedEvent_Interstitial);
  t.Field("OnAdClosedEvent_Rewarded", &GoogleAdMobController::OnAdClosedEvent_Rewarded);
  t.Method("RequestAndLoadInterstitialAd", &GoogleAdMobController::RequestAndLoadInterstitialAd);
  t.Method("ShowInterstitialAd", &GoogleAdMobController::ShowInterstitialAd);
  t.Method("DestroyInterstitialAd", &GoogleAdMobController::DestroyInterstitialAd);
  t.Method("RequestAndLoadRewardedInterstital", &GoogleAdMobController::RequestAndLoadRewardedInterstital);
  t.Method("DestroyBannerAdTop", &GoogleAdMobController::DestroyBannerAdTop);
  t.Method("DestroyBannerAdMedium", &GoogleAdMobController::DestroyBannerAdMedium);
}

namespace {
namespace ads = sky::ads;

// Back-off of a failed rewarded load, in real seconds.
constexpr double kFirstRetry = 2;
constexpr double kLongestRetry = 60;

ads::BannerPosition ToSdk(AdPosition p) {
  switch (p) {
    case AdPosition::Top: return ads::BannerPosition::Top;
    case AdPosition::Bottom: return ads::BannerPosition::Bottom;
    case AdPosition::TopLeft: return ads::BannerPosition::TopLeft;
    case AdPosition::TopRight: return ads::BannerPosition::TopRight;
    case AdPosition::BottomLeft: return ads::BannerPosition::BottomLeft;
    case AdPosition::BottomRight: return ads::BannerPosition::BottomRight;
    case AdPosition::Center: return ads::BannerPosition::Center;
  }
  // Reached only by a value outside the enum, since the cases above cover every named position.
  return ads::BannerPosition::Bottom;
}
}  // namespace

void GoogleAdMobController::Awake() {
  // The scene that holds the controller may be loaded again (a restart);
  // the first controller of the run stays the only one.
  GoogleAdMobController* live = Instance.get();
  // A controller already marked for destruction does not count as live, so a new one can take its
  // place.
  if (live && live != this && !live->gameObject()->destroyPending()) {
    // Start and OnDestroy return at once on this flag, so a duplicate neither initialises the SDK
    // nor destroys any ads.
    duplicate_ = true;
    sky::GameObject::Destroy(gameObject());
    return;
  }
  sky::DontDestroyOnLoad(gameObject());
  Instance = this;
  // The ids are settled here, before Start can lead to the first request that reads them.
  TestAdsCheck();
}

void GoogleAdMobController::TestAdsCheck() {
  if (!testAds) return;
  // The real ids are overwritten in place, so later requests need no check of testAds. Both banner
  // sizes share one test unit.
  BannerTop_AdUnit_ID = TestBanner_AdUnit_ID;
  BannerMedium_AdUnit_ID = TestBanner_AdUnit_ID;
  Interstitial_AdUnit_ID = TestInterstitial_AdUnit_ID;
  RewardedInterstitial_AdUnit_ID = TestRewarded_AdUnit_ID;
}

void GoogleAdMobController::Start() {
  if (duplicate_) return;
  ads::MobileAds::SetiOSAppPauseOnBackground(true);
  sky::Ref<GoogleAdMobController> self = this;
  ads::MobileAds::Initialize([self](bool ok, std::string) {
    if (self) self->HandleInitCompleteAction(ok);
  });
}

void GoogleAdMobController::HandleInitCompleteAction(bool) {
  // The SDK already calls back on the main thread at the start of a frame.
  sky::log::Debug("Initialization complete.");
  // Both loads start whatever result the SDK reported. If the rewarded one fails, it goes on to
  // the timed retry.
  RequestAndLoadInterstitialAd();
  RequestAndLoadRewardedInterstital();
}

void GoogleAdMobController::Update() {
  // Unscaled time keeps the wait in real seconds even when game time is slowed or stopped. A
  // negative retryAt_ means that nothing is scheduled.
  if (retryAt_ >= 0 && sky::Time::unscaledTime() >= retryAt_) {
    retryAt_ = -1;
    RequestAndLoadRewardedInterstital();
  }
}

void GoogleAdMobController::OnDestroy() {
  if (duplicate_) return;
  DestroyBannerAdTop();
  DestroyBannerAdMedium();
  DestroyInterstitialAd();
}

// ------------------------------------------------------------ banners

void GoogleAdMobController::RequestBannerAdTop(AdPosition adPosition) {
  // The previous view is destroyed before its pointer is replaced, so the controller never has two
  // top banners at once.
  if (bannerView_Top) bannerView_Top->Destroy();
  bannerView_Top = ads::BannerView::Create(BannerTop_AdUnit_ID, ads::AdSize::Banner(), ToSdk(adPosition));
  sky::Ref<GoogleAdMobController> self = this;
  bannerView_Top->OnAdFullScreenContentClosed = [self] {
    if (self) self->OnAdClosedEvent_Banner_Top.Invoke();
  };
  // The load comes last, so the close handler is already in place whatever the load leads to.
  bannerView_Top->LoadAd(ads::AdRequest{{AdRequestKeyword}});
}

void GoogleAdMobController::RequestBannerAdMedium(AdPosition adPosition) {
  if (bannerView_Medium) bannerView_Medium->Destroy();
  bannerView_Medium = ads::BannerView::Create(BannerMedium_AdUnit_ID, ads::AdSize::MediumRectangle(), ToSdk(adPosition));
  sky::Ref<GoogleAdMobController> self = this;
  bannerView_Medium->OnAdFullScreenContentClosed = [self] {
    if (self) self->OnAdClosedEvent_Banner_Medium.Invoke();
  };
  bannerView_Medium->LoadAd(ads::AdRequest{{AdRequestKeyword}});
}

void GoogleAdMobController::DestroyBannerAdTop() {
  // The pointer is kept, so a later request or OnDestroy calls Destroy on the same view again.
  if (bannerView_Top) bannerView_Top->Destroy();
}

void GoogleAdMobController::DestroyBannerAdMedium() {
  if (bannerView_Medium) bannerView_Medium->Destroy();
}

// ------------------------------------------------------------ interstitial

void GoogleAdMobController::RequestAndLoadInterstitialAd() {
  // This replaces the held interstitial in any state, even one that is loaded and not yet shown.
  if (interstitialAd) interstitialAd->Destroy();
  interstitialAd = ads::InterstitialAd::Create(Interstitial_AdUnit_ID);
  sky::Ref<GoogleAdMobController> self = this;
  interstitialAd->OnAdLoaded = [] {};
  interstitialAd->OnAdClosed = [self] {
    if (self) self->OnAdClosedEvent_Interstitial.Invoke();
  };
  interstitialAd->LoadAd(ads::AdRequest{{AdRequestKeyword}});
}

void GoogleAdMobController::ShowInterstitialAd() {
  // When nothing is loaded this does nothing and starts no load; a new one comes only from
  // RequestAndLoadInterstitialAd.
  if (interstitialAd && interstitialAd->IsLoaded()) interstitialAd->Show();
}

void GoogleAdMobController::DestroyInterstitialAd() {
  if (interstitialAd) interstitialAd->Destroy();
}

// ------------------------------------------------------------ rewarded

void GoogleAdMobController::RequestAndLoadRewardedInterstital() {
  if (rewardedLoading_) return;  // one load at a time; its answer serves every asker
  rewardedLoading_ = true;
  // A request made from elsewhere takes the place of a waiting retry, so Update does not ask a
  // second time.
  retryAt_ = -1;
  // Each load carries its own number, and its answer is accepted only while that number is still
  // the latest. A late answer to an older load is ignored.
  uint64_t n = ++rewardedLoad_;
  sky::Ref<GoogleAdMobController> self = this;
  ads::RewardedInterstitialAd::Load(RewardedInterstitial_AdUnit_ID, ads::AdRequest{},
                                    [self, n](std::shared_ptr<ads::RewardedInterstitialAd> ad, std::string error) {
                                      if (self && n == self->rewardedLoad_) self->adLoadCallback(std::move(ad), error);
                                    });
}

void GoogleAdMobController::adLoadCallback(std::shared_ptr<ads::RewardedInterstitialAd> ad, const std::string& error) {
  // Cleared on success and failure alike; otherwise every later request would return early and no
  // video would load again.
  rewardedLoading_ = false;
  if (!ad) {
    // Try again later, waiting longer each time the network says no.
    ++rewardedFailures_;
    // Failures 1 to 5 wait 2, 4, 8, 16 and 32 s. The sixth gives 2 * 32 = 64, which is cut to 60,
    // as are all after it. Limiting the shift to 5 keeps it from overflowing however long the
    // failures go on.
    double wait = std::min(kLongestRetry, kFirstRetry * static_cast<double>(1 << std::min(rewardedFailures_ - 1, 5)));
    retryAt_ = sky::Time::unscaledTime() + wait;
    sky::log::Debug("ads: rewarded load failed (", error, "); again in ", wait, " s");
    return;
  }
  // A success resets the back-off, so the next failure waits 2 s again.
  rewardedFailures_ = 0;
  rewardedInterstitialAd = ad;
  sky::Ref<GoogleAdMobController> self = this;
  // The handlers are attached as soon as the ad arrives, so they are set before ShowRewardedAd can
  // show it.
  ad->OnAdFailedToPresentFullScreenContent = [self](std::string why) {
    if (self) self->HandleAdFailedToPresent(why);
  };
  ad->OnAdDidPresentFullScreenContent = [self] {
    if (self) self->HandleAdDidPresent();
  };
  ad->OnAdDidDismissFullScreenContent = [self] {
    if (self) self->HandleAdDidDismiss();
  };
  ad->OnPaidEvent = [self](double v) {
    if (self) self->HandlePaidEvent(v);
  };
}

void GoogleAdMobController::HandleAdFailedToPresent(const std::string& why) {
  sky::log::Debug("ads: rewarded could not show: ", why);
}
void GoogleAdMobController::HandleAdDidPresent() {}
void GoogleAdMobController::HandlePaidEvent(double) {}

void GoogleAdMobController::HandleAdDidDismiss() {
  shownRewarded_.reset();
  OnAdClosedEvent_Rewarded.Invoke();
  // A listener of the close event may already have asked for a video and so started a load; this
  // call then returns early.
  RequestAndLoadRewardedInterstital();
}

bool GoogleAdMobController::rewardedReady() const {
  // Holding an ad is not enough: the SDK must also say that it can still be shown.
  return rewardedInterstitialAd && rewardedInterstitialAd->CanShowAd();
}

double GoogleAdMobController::rewardedRetryIn() const {
  // A retry that is overdue also gives 0, until Update starts it.
  return retryAt_ < 0 ? 0 : std::max(0.0, retryAt_ - sky::Time::unscaledTime());
}

void GoogleAdMobController::ShowRewardedAd(std::function<void(const Reward&)> callback) {
  ShowRewardedAd(nullptr, std::move(callback));
}

// Checks that a video is ready, works out whose lifetime guards the handler, then shows the ad.
// The reward comes later, so the guard is tested again at that moment.
void GoogleAdMobController::ShowRewardedAd(sky::Component* owner, std::function<void(const Reward&)> callback) {
  if (!rewardedReady()) {
    // Nothing fresh to show: fetch one for next time; this ask pays nothing.
    rewardedInterstitialAd.reset();
    // This does nothing if a load is already running, and cuts short the wait if a retry was
    // scheduled.
    RequestAndLoadRewardedInterstital();
    return;
  }
  // The handler belongs to its owner, or else to the scene that asked: a
  // root object of that scene stands for it, and goes when the scene goes.
  sky::Ref<sky::Component> weakOwner = owner;
  sky::Ref<sky::GameObject> sceneToken;
  if (!owner)
    if (sky::Scene* s = sky::SceneManager::GetActiveScene())
      if (!s->roots().empty()) sceneToken = s->roots().front().get();
  // An empty reference cannot tell "never set" from "since destroyed", so these flags record which
  // guard was in use at the time of asking. With no owner and no scene root, both are false and
  // the handler runs without a guard.
  bool owned = owner != nullptr, scoped = static_cast<bool>(sceneToken);
  // Consumed: never shown twice. It is kept until its dismissal arrives.
  shownRewarded_ = std::move(rewardedInterstitialAd);
  // From here rewardedInterstitialAd is empty, so a load that finishes while the video is on
  // screen fills that pointer and leaves the shown ad alone.
  shownRewarded_->Show([weakOwner, owned, sceneToken, scoped, callback = std::move(callback)](ads::Reward r) {
    if ((owned && !weakOwner) || (scoped && !sceneToken)) return;  // gone with a scene change
    if (callback) callback(Reward{r.type, r.amount});
  });
}
