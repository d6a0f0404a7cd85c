#include "play/panel_behaviours_handler.h"
#include "flow/scene_fader.h"

#include "ads/google_ad_mob_controller.h"
#include "audio/my_sounds_manager.h"
#include "flow/fad_in_fad_out.h"
#include "flow/scene_names.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/codecs.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/ui/image.h"
#include "play/game_action_manager.h"
#include "state/global_script.h"

SKY_REGISTER(PanelBehavioursHandler) {
  t.Field("restartPressed", &PanelBehavioursHandler::restartPressed);
  t.Method("OnPress_Home", &PanelBehavioursHandler::OnPress_Home);
  t.Method("GotoHome", &PanelBehavioursHandler::GotoHome);
  t.Method("OnPress_Next", &PanelBehavioursHandler::OnPress_Next);
  t.Method("OnPress_Restart", &PanelBehavioursHandler::OnPress_Restart);
  t.Method("OnPress_Resume", &PanelBehavioursHandler::OnPress_Resume);
}

namespace {
void ButtonClick() {
  if (MySoundsManager* s = MySoundsManager::instance.get()) s->PlaySound(s->buttonPress);
}
}  // namespace

void PanelBehavioursHandler::OnEnable() { sky::Time::SetTimeScale(0); }

// After a restart the volume has already been set by the button, and the flag keeps this later
// call from overriding what has been set since.
void PanelBehavioursHandler::OnDisable() {
  if (!restartPressed) sky::AudioListener::SetVolume(1);
}

void PanelBehavioursHandler::OnPress_Home() {
  // Time first: the delayed scene change below runs on scaled time.
  sky::Time::SetTimeScale(1);
  ButtonClick();
  GlobalScript::FadinStatus = false;
  // Real time, on the game action manager: this panel's object may be the
  // win panel's inactive button holder, and slow motion may come back.
  if (GameActionManager* gam = GameActionManager::instance.get()) {
    gam->Loading(0.7f);
    gam->AfterRealSeconds(0.7f, [] { SceneFader::Go(scenes::kMainMenu); });
  } else {
    Invoke(&PanelBehavioursHandler::GotoHome, 0.7f);
  }
}

void PanelBehavioursHandler::GotoHome() { SceneFader::Go(scenes::kMainMenu); }

void PanelBehavioursHandler::OnPress_Next() { ButtonClick(); }

void PanelBehavioursHandler::OnPress_Restart() {
  GlobalScript::CheckPointTrigger = false;
  sky::Time::SetTimeScale(1);
  // Must be set before Restart runs, since OnDisable reads it when the panel goes away.
  restartPressed = true;
  sky::AudioListener::SetVolume(1);
  ButtonClick();
  GlobalScript::FadinStatus = false;
  // The restart goes on at once: the interstitial pauses the whole game, so
  // the reload waits behind it by itself.
  if (GoogleAdMobController* ads = GoogleAdMobController::Instance.get()) ads->ShowInterstitialAd();
  if (GameActionManager::instance) GameActionManager::instance->Restart();
}

void PanelBehavioursHandler::OnPress_Resume() {
  sky::Time::SetTimeScale(1);
  ButtonClick();
  if (GameActionManager::instance) GameActionManager::instance->resume();
  // Makes the fade image fully transparent, so a fade that was under way does not stay over the
  // resumed game.
  if (FadInFadOut* f = FadInFadOut::instance.get())
    if (f->img) f->img->SetAlpha(0);
}
