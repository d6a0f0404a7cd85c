#include "flow/quality_settings_adjuster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "flow/gpu_level_checker.h"
#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/gui.h"

using sky::PrefsStore;

SKY_REGISTER(QualitySettingsAdjuster) {
  sky::RegisterEnum<QualitySettingsAdjuster::SceneType>({{"Mainmenu", 0}, {"Gameplay", 1}});
  t.Field("thisSceneType", &QualitySettingsAdjuster::thisSceneType);
  t.Field("timerForFPS_Low", &QualitySettingsAdjuster::timerForFPS_Low);
  t.Field("showFps", &QualitySettingsAdjuster::showFps);
  t.Field("updateRate", &QualitySettingsAdjuster::updateRate);
  t.Field("physicsStepLength", &QualitySettingsAdjuster::physicsStepLength);
  t.Method("GetOriginalResolution", &QualitySettingsAdjuster::GetOriginalResolution);
  t.Method("AdjustResolution", &QualitySettingsAdjuster::AdjustResolution);
  t.Method("ResetTimeLeft", &QualitySettingsAdjuster::ResetTimeLeft);
  t.Method("UseOptimalResolution", &QualitySettingsAdjuster::UseOptimalResolution);
  t.Method("UseOriginalResolution", &QualitySettingsAdjuster::UseOriginalResolution);
  t.Method("QualityChange", &QualitySettingsAdjuster::QualityChange);
}

namespace {
const std::string kGotOriginals = "GotOriginals";
const std::string kOriginalWidth = "OriginalResolutionWidth";
const std::string kOriginalHeight = "OriginalResolutionHeight";
const std::string kScreenWidth = "ScreenResolutionWidth";
const std::string kScreenHeight = "ScreenResolutionHeight";
const std::string kScreenCounter = "ScreenResolutionCounter";
constexpr int kTargetFrameRate = 600;

struct Step {
  float factor;
  int storedCounter;
};
// By the counter before the step. After the 0.8 step the stored counter is
// 1, as it always has been: a later gameplay scene repeats 0.8 once.
constexpr Step kSteps[4] = {{0.9f, 1}, {0.8f, 1}, {0.7f, 2}, {0.6f, 3}};
}  // namespace

void QualitySettingsAdjuster::SetRenderSize(int width, int height) {
  // The player's full-screen choice stays as it is.
  sky::Screen::SetResolution(width, height, sky::Screen::fullScreen());
}

void QualitySettingsAdjuster::Awake() {
  sky::Application::SetTargetFrameRate(kTargetFrameRate);
  sky::Resolution now = sky::Screen::windowResolution();
  if (PrefsStore::HasKey(kGotOriginals)) {
    screenWidth = static_cast<float>(PrefsStore::GetInt(kOriginalWidth, 0));
    screenHeight = static_cast<float>(PrefsStore::GetInt(kOriginalHeight, 0));
    if (static_cast<int>(screenWidth) != now.width || static_cast<int>(screenHeight) != now.height) {
      // The window (or display) changed since the size was stored: a lowered
      // size made from the old one would be wrongly shaped now. Keep the
      // stored step's share of the new size.
      float oldW = screenWidth, oldH = screenHeight;
      GetOriginalResolution();
      if (PrefsStore::HasKey(kScreenWidth) && oldW > 0 && oldH > 0) {
        float fx = static_cast<float>(PrefsStore::GetInt(kScreenWidth, 0)) / oldW;
        float fy = static_cast<float>(PrefsStore::GetInt(kScreenHeight, 0)) / oldH;
        PrefsStore::SetInt(kScreenWidth, static_cast<int>(std::floor(screenWidth * fx)));
        PrefsStore::SetInt(kScreenHeight, static_cast<int>(std::floor(screenHeight * fy)));
      }
    }
  } else {
    GetOriginalResolution();
  }
  if (thisSceneType == SceneType::Gameplay) {
    UseOptimalResolution();
    counter = PrefsStore::GetInt(kScreenCounter, 0);
  } else {
    UseOriginalResolution();
  }
}

void QualitySettingsAdjuster::Start() {
  if (physicsStepLength > 0)
    sky::Time::SetFixedDeltaTime(physicsStepLength);
  else
    sky::log::Error("QualitySettingsAdjuster: physicsStepLength must be above 0, not ", physicsStepLength);
}

void QualitySettingsAdjuster::GetOriginalResolution() {
  sky::Resolution r = sky::Screen::windowResolution();
  screenWidth = static_cast<float>(r.width);
  screenHeight = static_cast<float>(r.height);
  // One write: the flag never lands without the sizes it vouches for.
  PrefsStore::BeginBatch();
  PrefsStore::SetInt(kOriginalWidth, r.width);
  PrefsStore::SetInt(kOriginalHeight, r.height);
  PrefsStore::SetInt(kGotOriginals, 1);
  PrefsStore::EndBatch();
}

void QualitySettingsAdjuster::AdjustResolution() {
  if (counter < 0 || counter > 3) return;
  const Step& s = kSteps[counter];
  int w = static_cast<int>(std::floor(screenWidth * s.factor));
  int h = static_cast<int>(std::floor(screenHeight * s.factor));
  SetRenderSize(w, h);
  PrefsStore::SetInt(kScreenWidth, w);
  PrefsStore::SetInt(kScreenHeight, h);
  PrefsStore::SetInt(kScreenCounter, s.storedCounter);
  sky::log::Info("quality: frame rate below ", kLowFrameRate, ": rendering at ", w, "x", h, " (",
                 static_cast<int>(std::lround(s.factor * 100)), " %)");
  ++counter;
  if (s.factor < 0.75f) GPULevelChecker::LowerOneStep();
}

float QualitySettingsAdjuster::FactorAt(int steps) {
  return steps <= 0 ? 1.0f : kSteps[std::min(steps, 4) - 1].factor;
}

// A lowered size is not a life sentence: a busy moment (another program, a
// heavy stretch of track) passes, and the picture should come back sharp.
// One step up at a time, each only when the rate measured at the current
// size, scaled by the pixels the larger size adds, still leaves a margin
// over the low mark, so the adjuster does not swing between two sizes.
void QualitySettingsAdjuster::RoomToRaise(float dt) {
  if (counter <= 0 || measured_ <= raisedAt_ + 1) {
    roomTimer_ = 0;
    return;
  }
  float ratio = FactorAt(counter) / FactorAt(counter - 1);
  if (currentFrameRate * ratio * ratio < kRoomFrameRate) {
    roomTimer_ = 0;
    return;
  }
  roomTimer_ += dt;
  if (roomTimer_ < std::max(timerForFPS_Low, kRoomSeconds)) return;
  roomTimer_ = 0;
  RaiseResolution();
}

void QualitySettingsAdjuster::RaiseResolution() {
  if (counter <= 0) return;
  --counter;
  raisedAt_ = measured_;
  if (counter == 0) {
    UseOriginalResolution();
    PrefsStore::DeleteKey(kScreenWidth);
    PrefsStore::DeleteKey(kScreenHeight);
    PrefsStore::DeleteKey(kScreenCounter);
    sky::log::Info("quality: frame rate has room: rendering at the native size");
    return;
  }
  float f = FactorAt(counter);
  int w = static_cast<int>(std::floor(screenWidth * f));
  int h = static_cast<int>(std::floor(screenHeight * f));
  SetRenderSize(w, h);
  PrefsStore::BeginBatch();
  PrefsStore::SetInt(kScreenWidth, w);
  PrefsStore::SetInt(kScreenHeight, h);
  PrefsStore::SetInt(kScreenCounter, kSteps[counter - 1].storedCounter);
  PrefsStore::EndBatch();
  sky::log::Info("quality: frame rate has room: rendering at ", w, "x", h, " (",
                 static_cast<int>(std::lround(f * 100)), " %)");
}

void QualitySettingsAdjuster::ResetTimeLeft() { timeleft = 1 / updateRate; }

void QualitySettingsAdjuster::UseOptimalResolution() {
  if (!PrefsStore::HasKey(kScreenWidth)) return;
  int w = PrefsStore::GetInt(kScreenWidth, 0), h = PrefsStore::GetInt(kScreenHeight, 0);
  SetRenderSize(w, h);
  sky::log::Info("quality: rendering at the stored ", w, "x", h);
}

void QualitySettingsAdjuster::UseOriginalResolution() {
  if (PrefsStore::HasKey(kGotOriginals))
    SetRenderSize(PrefsStore::GetInt(kOriginalWidth, 0), PrefsStore::GetInt(kOriginalHeight, 0));
}

void QualitySettingsAdjuster::QualityChange() {
  if (PrefsStore::HasKey(kGotOriginals)) {
    UseOriginalResolution();
    PrefsStore::DeleteKey(kScreenWidth);
    PrefsStore::DeleteKey(kScreenCounter);
  }
  counter = 0;
  timer = 0;
}

void QualitySettingsAdjuster::Update() {
  // Real time: slow motion is not a slow machine. A frozen game (pause, a
  // panel) measures nothing and takes no step.
  if (sky::Time::timeScale() <= 0) return;
  float dt = sky::Time::unscaledDeltaTime();
  if (dt <= 0) return;
  timeleft -= dt;
  accum += 1 / dt;
  ++frames;
  if (timeleft <= 0) {
    // The first interval of a scene holds its load: it is thrown away.
    if (++measured_ > 1) currentFrameRate = accum / static_cast<float>(frames);
    ResetTimeLeft();
    accum = 0;
    frames = 0;
  }
  // In whole frames a second, as the overlay reads it: a 30 Hz display's
  // frame times add up to a hair under 30 (and a 29.97 Hz one's to 29.97),
  // and that is not a slow machine.
  if (!hasMeasurement() || holdSteps) return;
  if (std::round(currentFrameRate) >= kLowFrameRate) {
    RoomToRaise(dt);
    return;
  }
  roomTimer_ = 0;
  timer += dt;
  if (timer < timerForFPS_Low) return;
  GPULevelChecker::graphicLevelGPUBased = GPULevelChecker::GraphicLevelGPUBased::Low;
  timer = 0;
  if (counter <= 3) AdjustResolution();
}

std::string QualitySettingsAdjuster::FpsText() const {
  sky::Resolution now{sky::Screen::width(), sky::Screen::height()};
  char buf[160];
  std::snprintf(buf, sizeof buf, "%.0f :  Level %d : (%gx%g) : %dx%d", static_cast<double>(currentFrameRate),
                counter, static_cast<double>(screenWidth), static_cast<double>(screenHeight), now.width,
                now.height);
  return buf;
}

void QualitySettingsAdjuster::OnGUI() {
  if (!showFps && !showFpsEverywhere) return;
  // A thin strip along the top edge, in the middle: the top-left corner is
  // the HUD's level and coin card, and the overlay must not hide what it
  // is there to help tune.
  int x = std::max(0, (sky::Screen::width() - FPS_BOX_WIDTH) / 2);
  sky::GUI::Label(x, 0, FPS_BOX_WIDTH, kOverlayHeight, FpsText(), 18);
}
