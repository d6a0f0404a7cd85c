/*
 * Each time the component is enabled, it mutes the listener and rewrites the optional label from
 * the manager's gameCoins.
 */
#include "play/fail_panal.h"

#include <string>

#include "platform/audio/audio_listener.h"
#include "platform/core/codecs.h"
#include "platform/ui/text.h"
#include "play/game_action_manager.h"

SKY_REGISTER(FailPanal) { t.Field("unpaidText", &FailPanal::unpaidText); }

void FailPanal::OnEnable() {
  sky::AudioListener::SetVolume(0);
  sky::Text* unpaid = unpaidText.get();
  if (!unpaid) return;
  GameActionManager* gam = GameActionManager::instance.get();
  // Without a manager the count is 0, which hides the label.
  int picked = gam ? gam->gameCoins : 0;
  unpaid->SetText(picked > 0 ? "+" + std::to_string(picked) + " PICKED UP ON THIS RUN: PAID ONLY ON A WIN" : "");
  unpaid->gameObject()->SetActive(picked > 0);
}
