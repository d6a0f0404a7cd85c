/*
 * Rates the run when the panel is enabled, dims the star glyphs and starts a coroutine that raises
 * the reward figure while lighting the stars. earned_ is set before the coroutine starts because
 * the coroutine reads it. Figure and stars follow one fraction of elapsed real time, so the last
 * star lights as the figure completes.
 */
#include "play/win_celebration.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/my_sounds_manager.h"
#include "platform/core/codecs.h"
#include "platform/core/time.h"
#include "platform/ui/text.h"
#include "play/game_action_manager.h"
#include "track/prop_hit.h"

SKY_REGISTER(WinCelebration) {
  t.Field("rewardText", &WinCelebration::rewardText);
  t.Field("stars", &WinCelebration::stars);
  t.Field("countSeconds", &WinCelebration::countSeconds);
  t.Field("litColor", &WinCelebration::litColor);
  t.Field("unlitColor", &WinCelebration::unlitColor);
}

// With 5 coins, 2 picked earn one star (4 < 5), 3 earn two (6 >= 5) and 5 earn three.
int WinCelebration::StarsFor(int picked, int total) {
  if (total <= 0) return 3;
  picked = std::clamp(picked, 0, total);
  return 1 + (picked * 2 >= total ? 1 : 0) + (picked >= total ? 1 : 0);
}

void WinCelebration::OnEnable() {
  GameActionManager* gam = GameActionManager::instance.get();
  int picked = gam ? gam->gameCoins : 0;
  // Every coin of the level, picked (now hidden) or not.
  int total = 0;
  for (PropHit* p : sky::GameObject::FindObjectsOfType<PropHit>(true))
    if (p->propType == PropType::Coin) ++total;
  earned_ = StarsFor(picked, std::max(total, picked));
  for (auto& s : stars)
    if (sky::Text* t = s.get()) t->color = unlitColor;
  StartCoroutine(Celebrate(gam ? gam->randomCoin : 0));
}

sky::Routine WinCelebration::Celebrate(int reward) {
  // The figure starts at 0 and is exact at the end, whatever the frame rate.
  double start = sky::Time::unscaledTime();
  // A zero or negative countSeconds would otherwise break the division below.
  float span = std::max(countSeconds, 0.01f);
  int lit = 0;
  for (;;) {
    float k = std::min(1.0f, static_cast<float>(sky::Time::unscaledTime() - start) / span);
    if (sky::Text* t = rewardText.get()) t->SetText(std::to_string(static_cast<int>(std::lround(reward * k))));
    // With three stars they fall due at k = 1/3, 2/3 and 1; the small addend keeps rounding from
    // delaying one.
    int due = std::min(earned_, static_cast<int>(std::floor(k * static_cast<float>(earned_) + 1e-4f)));
    // A long frame can light several at once.
    for (; lit < due; ++lit) {
      if (lit < static_cast<int>(stars.size()))
        if (sky::Text* t = stars[static_cast<size_t>(lit)].get()) t->color = litColor;
      if (MySoundsManager* snd = MySoundsManager::instance.get()) snd->PlaySound(snd->buttonPress);
    }
    if (k >= 1) co_return;
    co_await sky::wait::NextFrame{};
  }
}
