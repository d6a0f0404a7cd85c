#include "flow/spin_wheel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "flow/scene_fader.h"
#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/input/controls.h"
#include "platform/render/texture.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "state/coins.h"

using sky::PrefsStore;

SKY_REGISTER(SpinWheel) {
  t.Field("prizes", &SpinWheel::prizes);
  t.Field("spinSeconds", &SpinWheel::spinSeconds);
  t.Field("turns", &SpinWheel::turns);
  t.Field("wheel", &SpinWheel::wheel);
  t.Field("spinButton", &SpinWheel::spinButton);
  t.Field("statusText", &SpinWheel::statusText);
  t.Field("coinsText", &SpinWheel::coinsText);
  t.Field("backScene", &SpinWheel::backScene);
  t.Method("Spin", &SpinWheel::Spin);
  t.Method("Back", &SpinWheel::Back);
}

namespace {
constexpr int kTexture = 256;                   // pixels across the painted wheel
constexpr float kLabelRadius = 0.36f;           // of the wheel's width
// Measured from the middle at 0.5, this keeps the stop between 0.15 and 0.85 of the sector, clear
// of the lines where rounding could pick a neighbour.
constexpr float kLandingSpread = 0.35f;         // of a sector, either side of its middle
constexpr float kAutoSpinDelay = 1.0f;          // the automated player waits this long
// Alternate sectors; an odd last sector takes the third so that no two neighbours match.
const sky::Color kColours[3] = {sky::Color(0.95f, 0.30f, 0.20f, 1), sky::Color(0.98f, 0.80f, 0.25f, 1),
                                sky::Color(0.35f, 0.75f, 0.95f, 1)};
}  // namespace

int SpinWheel::Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// A missing entry reads as 0, which matches no real day, so a new player has a spin.
bool SpinWheel::FreeSpinAvailable() { return PrefsStore::GetInt(DayKey, 0) != Today(); }

int SpinWheel::SecondsToNextFreeSpin() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::tm midnight = local;
  midnight.tm_hour = midnight.tm_min = midnight.tm_sec = 0;
  midnight.tm_mday += 1;
  midnight.tm_isdst = -1;  // a day that changes the clock is still one night away
  return std::max(0, static_cast<int>(std::difftime(std::mktime(&midnight), now)));
}

std::string SpinWheel::NextFreeSpinText(int seconds) {
  seconds = std::max(0, seconds);
  int minutes = (seconds + 59) / 60;  // rounded up: never promise it early
  if (seconds < 60) return "Next free spin in less than a minute";
  char buf[64];
  if (minutes < 60) std::snprintf(buf, sizeof buf, "Next free spin in %d min", minutes);
  else std::snprintf(buf, sizeof buf, "Next free spin in %d h %02d min", minutes / 60, minutes % 60);
  return buf;
}

float SpinWheel::EasedAngle(float total, float t, float duration) {
  // Also guards the division below, and makes the last frame return exactly the total.
  if (duration <= 0 || t >= duration) return total;
  if (t <= 0) return 0;
  float u = 1 - t / duration;
  // u is the share of time left and the speed is proportional to it. Half way through, u is 0.5
  // and the wheel has covered 1 - 0.25, three quarters of its travel.
  return total * (1 - u * u);
}

int SpinWheel::SectorAt(float a) const {
  int n = static_cast<int>(prizes.size());
  if (n == 0) return -1;
  // The wheel turns clockwise by `a`: the pointer at the top sees the sector
  // that started at -a.
  float local = std::fmod(360.0f - std::fmod(a, 360.0f), 360.0f);
  int i = static_cast<int>(local / (360.0f / static_cast<float>(n)));
  // Rounding in the division must not yield an index past the last sector.
  return std::min(i, n - 1);
}

void SpinWheel::PayOwed(const char* why) {
  int owed = PrefsStore::GetInt(OwedKey, 0);
  if (owed <= 0) return;
  // The prize and its paid mark in one write: paid once, whatever stops us.
  PayCoinsFor(owed, {{OwedKey, 0}});
  sky::log::Info("spin wheel: paid ", owed, " coins (", why, ")");
  wonLine_ = "You won " + std::to_string(owed) + " coins!";
  if (statusText) statusText->SetText(wonLine_);
}

void SpinWheel::Start() {
  if (prizes.empty()) sky::log::Error("SpinWheel: no prizes; the wheel cannot be spun");
  for (int& p : prizes)
    if (p < 0) {
      sky::log::Error("SpinWheel: prize ", p, " is below 0; it pays nothing");
      p = 0;
    }
  texture_ = sky::Texture::Create(kTexture, kTexture, sky::Color(0, 0, 0, 0));
  texture_->mipmaps = false;
  texture_->wrapMode = sky::TextureWrap::Clamp;
  if (wheel) {
    wheel->SetSprite(sky::Sprite::Create(texture_));
    for (size_t i = 0; i < prizes.size(); ++i) {
      sky::GameObject* g = sky::GameObject::Create("Prize" + std::to_string(i), wheel->transform());
      auto* rt = g->AddComponent<sky::RectTransform>();
      rt->anchorMin = rt->anchorMax = sky::Vec2(0.5f, 0.5f);
      rt->sizeDelta = sky::Vec2(120, 40);
      auto* t = g->AddComponent<sky::Text>();
      t->text = std::to_string(prizes[i]);
      t->fontSize = 30;
      t->alignment = sky::TextAnchor::MiddleCenter;
      t->color = sky::Color(0.15f, 0.08f, 0.05f, 1);
      t->raycastTarget = false;
      labels_.emplace_back(t);
    }
  }
  // A spin cut short by a crash or a kill is owed: pay it, once.
  PayOwed("a spin that was interrupted");
  Paint();
  Refresh();
  if (sky::Application::isAutomated()) Invoke(&SpinWheel::Spin, kAutoSpinDelay);
}

void SpinWheel::Refresh() {
  bool free = FreeSpinAvailable() && !spinning_ && !prizes.empty();
  if (spinButton) spinButton->interactable = free;
  if (coinsText) coinsText->SetText(std::to_string(PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0)));
  if (statusText && !spinning_ && statusText->text.empty())
    statusText->SetText(free ? "One free spin a day: spin it!" : NextFreeSpinText(SecondsToNextFreeSpin()));
}

void SpinWheel::Spin() {
  if (spinning_ || prizes.empty()) return;
  if (!FreeSpinAvailable()) {
    if (statusText) statusText->SetText(NextFreeSpinText(SecondsToNextFreeSpin()));
    return;
  }
  int n = static_cast<int>(prizes.size());
  prizeIndex_ = sky::Random::Range(0, n);
  // Owed and spent in one write: from here a kill still pays it, once.
  // A refused write stays in memory with both values, retried as one.
  PrefsStore::SetInts({{DayKey, Today()}, {OwedKey, prizes[static_cast<size_t>(prizeIndex_)]}});
  float sector = 360.0f / static_cast<float>(n);
  float middle = (static_cast<float>(prizeIndex_) + 0.5f + sky::Random::Range(-kLandingSpread, kLandingSpread)) * sector;
  float stop = std::fmod(360.0f - middle, 360.0f);  // the wheel angle that puts `middle` under the pointer
  from_ = std::fmod(angle_, 360.0f);
  float extra = std::fmod(stop - from_ + 720.0f, 360.0f);
  travel_ = static_cast<float>(std::max(1, turns)) * 360.0f + extra;
  t_ = 0;
  spinning_ = true;
  sky::log::Info("spin wheel: spinning for ", prizes[static_cast<size_t>(prizeIndex_)], " coins");
  if (statusText) statusText->SetText("Spinning...");
  Refresh();
}

void SpinWheel::Update() {
  // Escape, Backspace or the pad's B leave the wheel, as Back does.
  if (sky::Controls::Pressed(sky::InputAction::MenuBack)) Back();
  // The wait for the next free spin counts down while the player looks.
  double now = sky::Time::unscaledTime();
  if (!spinning_ && statusText && now - statusAt_ >= 1.0) {
    statusAt_ = now;
    if (!FreeSpinAvailable())
      statusText->SetText((wonLine_.empty() ? "" : wonLine_ + "\n") + NextFreeSpinText(SecondsToNextFreeSpin()));
  }
  if (spinning_) {
    t_ += sky::Time::deltaTime();
    angle_ = from_ + EasedAngle(travel_, t_, spinSeconds);
    if (t_ >= spinSeconds) {
      spinning_ = false;
      PayOwed("today's spin");
      Refresh();
    }
  }
  Paint();
}

void SpinWheel::Paint() {
  // Repainting touches every pixel, so a wheel at rest skips it.
  if (!texture_ || !wheel || angle_ == paintedAngle_) return;
  paintedAngle_ = angle_;
  int n = static_cast<int>(prizes.size());
  const float r = kTexture * 0.5f;
  constexpr float kPi = 3.14159265f;
  if (pixelAngle_.empty()) {
    // Each pixel's place on the wheel, once: its angle clockwise from the top
    // (rows grow downwards), or a negative mark for the rim, the hub and outside.
    pixelAngle_.resize(static_cast<size_t>(kTexture * kTexture));
    pixelCover_.resize(pixelAngle_.size());
    for (int y = 0; y < kTexture; ++y)
      for (int x = 0; x < kTexture; ++x) {
        // Half a pixel is added to measure from the pixel's centre.
        float dx = static_cast<float>(x) + 0.5f - r, dy = static_cast<float>(y) + 0.5f - r;
        float d = std::sqrt(dx * dx + dy * dy);
        size_t i = static_cast<size_t>(y * kTexture + x);
        // Softens the outer edge over one pixel: with r = 128, a distance of 126.5 gives 0.5, and
        // 127 or more gives 0.
        pixelCover_[i] = std::clamp(r - 1 - d, 0.0f, 1.0f);
        // -3 marks the outside, which no colour branch below accepts, so it stays transparent; -2
        // marks the rim and hub, which do not turn. For the rest, atan2 takes dx first and -dy
        // second, so up is 0 and right is 90.
        if (d >= r - 1) pixelAngle_[i] = -3;
        else if (d > r - 10 || d < r * 0.12f) pixelAngle_[i] = -2;
        else pixelAngle_[i] = std::fmod(std::atan2(dx, -dy) * 180.0f / kPi + 360.0f, 360.0f);
      }
  }
  const sky::Color frame(0.25f, 0.12f, 0.30f, 1);  // the rim and the hub
  const float sector = n > 0 ? 360.0f / static_cast<float>(n) : 360.0f;
  const float turn = std::fmod(angle_, 360.0f);
  for (size_t p = 0; p < pixelAngle_.size(); ++p) {
    float pa = pixelAngle_[p];
    sky::Color c(0, 0, 0, 0);
    if (pa == -2) {
      c = frame;
    } else if (pa >= 0 && n > 0) {
      // Turning the wheel forward means looking back by the same angle: at the top with a turn of
      // 90, -90 becomes 270, the sector SectorAt would name.
      float a = pa - turn;
      if (a < 0) a += 360.0f;
      int i = std::min(n - 1, static_cast<int>(a / sector));
      // Five sectors get colours 0, 1, 0, 1, 2; without the third, the last would match the first
      // beside it.
      c = (n % 2 == 1 && i == n - 1 && n > 1) ? kColours[2] : kColours[i % 2];
    }
    c.a *= pixelCover_[p];
    texture_->SetPixel(static_cast<int>(p % kTexture), static_cast<int>(p / kTexture), c);
  }
  texture_->Apply();
  // The prize labels ride round with their sectors.
  float width = wheel && wheel->rectTransform() ? wheel->rectTransform()->sizeDelta.x : 0;
  // There is at most one label per prize, so with no prizes the loop does not run and the division
  // by n is not reached.
  for (size_t i = 0; i < labels_.size(); ++i) {
    sky::Text* t = labels_[i].get();
    if (!t || !t->rectTransform()) continue;
    float a = (static_cast<float>(i) + 0.5f) * 360.0f / static_cast<float>(n) + angle_;
    float rad = a * kPi / 180.0f;
    // Angles run clockwise from the top, so sine gives x and cosine gives y.
    t->rectTransform()->anchoredPosition = sky::Vec2(std::sin(rad), std::cos(rad)) * (width * kLabelRadius);
  }
}

void SpinWheel::Back() {
  if (spinning_) return;  // the prize is on its way; leaving now would only hide it
  // Tested here first, because Go would try to load a missing name rather than fall back to the
  // build index.
  if (SceneFader::SceneExists(backScene))
    SceneFader::Go(backScene);
  else
    sky::SceneManager::LoadScene(1);
}
