#include "play/watch_video_to_resume.h"

#include "ads/google_ad_mob_controller.h"
#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/ui/image.h"
#include "play/game_action_manager.h"
#include "play/watchvideo.h"

SKY_REGISTER(watchVideoToResume) {
  t.Field("Player", &watchVideoToResume::Player);
  t.Field("currCountdownValue", &watchVideoToResume::currCountdownValue);
  t.Field("cooldown", &watchVideoToResume::cooldown);
  t.Field("coolingDown", &watchVideoToResume::coolingDown);
  t.Field("waitTime", &watchVideoToResume::waitTime);
  t.Field("failAd", &watchVideoToResume::failAd);
  t.Field("OnVideoWatched", &watchVideoToResume::OnVideoWatched);
  t.Method("PlayRewardedVideo", &watchVideoToResume::PlayRewardedVideo);
  t.Method("watchVideoToRevive", &watchVideoToResume::watchVideoToRevive);
  t.Method("resumeGame", &watchVideoToResume::resumeGame);
}

namespace {
// The car by its tag, or the one the level flow spawned.
sky::GameObject* FindPlayer() {
  if (sky::GameObject* g = sky::GameObject::FindWithTag("Player")) return g;
  GameActionManager* gam = GameActionManager::instance.get();
  return gam ? gam->selectedVehicle.get() : nullptr;
}
}  // namespace

void watchVideoToResume::Start() { Player = FindPlayer(); }

void watchVideoToResume::OnEnable() {
  // Only the offer itself counts down; other objects may carry the component
  // just to revive.
  if (gameObject()->name != "WatchVideo") return;
  StartCoroutine(StartCountdown(10));
  coolingDown = true;
  waitTime = 10;
}

void watchVideoToResume::Update() {
  if (coolingDown && cooldown)
    cooldown->SetFillAmount(cooldown->fillAmount + 2.0f / waitTime * sky::Time::unscaledDeltaTime());
}

sky::Routine watchVideoToResume::StartCountdown(float countdownValue) {
  currCountdownValue = countdownValue;
  while (currCountdownValue > 0) {
    sky::log::Debug("Countdown: ", currCountdownValue);
    // Real time: the fail panel has stopped the game clock, and the offer
    // must still run out.
    co_await sky::wait::RealSeconds{0.5f};
    currCountdownValue -= 1;
  }
  // failAd first: hiding our own object ends this routine.
  if (failAd) failAd->SetActive(true);
  gameObject()->SetActive(false);
  co_await sky::wait::NextFrame{};
}

void watchVideoToResume::PlayRewardedVideo() {
  GoogleAdMobController* ads = GoogleAdMobController::Instance.get();
  if (!ads) return;
  sky::Ref<watchVideoToResume> self = this;
  ads->ShowRewardedAd(this, [self](const Reward&) {
    if (self) self->OnVideoWatched.Invoke();
  });
}

void watchVideoToResume::watchVideoToRevive() {
  sky::log::Debug("watched");
  if (!Player) Player = FindPlayer();
  sky::Time::SetTimeScale(0);
  if (Player)
    if (auto* w = Player->GetComponent<watchvideo>()) w->watchedViedo();
}

void watchVideoToResume::resumeGame() {
  Player = FindPlayer();
  if (Player)
    if (auto* w = Player->GetComponent<watchvideo>()) w->ResumeInGame();
}
