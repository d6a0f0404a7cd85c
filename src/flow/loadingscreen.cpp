/*
 * Covers a scene change: mutes the audio, shows one panel and counts down to its own destruction.
 * OnEnable mutes and starts the countdown, Start picks the panel, and OnDisable brings the volume
 * back, even if the overlay is switched off early. The static count hands the choice of panel on
 * to the next overlay.
 */
#include "flow/loadingscreen.h"

#include "audio/my_sounds_manager.h"
#include "flow/scene_rules.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "state/toolbox.h"

SKY_REGISTER(loadingscreen) {
  t.Field("ads", &loadingscreen::ads);
  t.Field("promotedGameUrl1", &loadingscreen::promotedGameUrl1);
  t.Field("promotedGameUrl2", &loadingscreen::promotedGameUrl2);
  t.Method("OnPress_CP1", &loadingscreen::OnPress_CP1);
  t.Method("OnPress_CP2", &loadingscreen::OnPress_CP2);
}

namespace {
constexpr float kCountdownStart = 10;
constexpr float kCountdownEnd = 4;
constexpr float kTickSeconds = 0.75f;  // scaled: a frozen game keeps the overlay
}  // namespace

void loadingscreen::OnEnable() {
  // Without this permission the overlay is not kept across scenes, but it still mutes and counts
  // down.
  if (flow::SurvivorAllowed(this, "loadingscreen")) sky::DontDestroyOnLoad(gameObject());
  StartCoroutine(StartCountdown(kCountdownStart));
  sky::AudioListener::SetVolume(0);
}

void loadingscreen::Start() {
  auto show = [this](size_t i, bool on) {
    if (i < ads.size() && ads[i]) ads[i]->SetActive(on);
  };
  if (count == 0) {
    show(0, true);
    show(1, false);
    count = 1;
  } else if (count == 1) {
    show(0, false);
    show(1, true);
    count = 0;
  }
}

void loadingscreen::OnDisable() { sky::AudioListener::SetVolume(1); }

// Going from 10 to 4 in steps of 1 takes six waits: 6 * 0.75 = 4.5 s of game time.
sky::Routine loadingscreen::StartCountdown(float countdownValue) {
  currCountdownValue = countdownValue;
  while (currCountdownValue > kCountdownEnd) {
    co_await sky::wait::Seconds(kTickSeconds);
    currCountdownValue -= 1;
  }
  sky::GameObject::Destroy(gameObject());
}

void loadingscreen::Promote(const std::string& url) {
  // The registry's sound manager, when there is one; the page opens either way.
  if (auto* sm = dynamic_cast<MySoundsManager*>(Toolbox::Soundmanager())) sm->PlaySound(sm->buttonPress);
  if (url.empty()) {
    sky::log::Warn("loadingscreen: no store page is set for this promotion");
    return;
  }
  sky::Application::OpenURL(url);
}

void loadingscreen::OnPress_CP1() { Promote(promotedGameUrl1); }
void loadingscreen::OnPress_CP2() { Promote(promotedGameUrl2); }
