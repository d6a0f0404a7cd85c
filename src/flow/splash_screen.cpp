/*
 * Shows two pictures in turn on one image, using its brightness both as the animation and as the
 * cue for the next stage. Update steps the brightness until it reaches a limit, holds the splash
 * at full, darkens it, swaps the sprite and brightens again. After the second hold, LoadScene
 * fires the event and changes scene.
 */
#include "flow/splash_screen.h"

#include "platform/core/codecs.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/ui/image.h"

SKY_REGISTER(SplashScreen) {
  sky::RegisterEnum<SplashScreen::SplashState>({{"splash", 0}, {"loading", 1}});
  t.Field("splashImage", &SplashScreen::splashImage);
  t.Field("splashTime", &SplashScreen::splashTime);
  t.Field("loadingImage", &SplashScreen::loadingImage);
  t.Field("loadingTime", &SplashScreen::loadingTime);
  t.Field("imageReference", &SplashScreen::imageReference);
  t.Field("_event", &SplashScreen::_event);
}

namespace {
constexpr float kStartBrightness = 0.1f;
constexpr float kStep = 0.05f;           // per frame
// It must be below 1, or the next Update would take the holding branch again instead of darkening.
constexpr float kDarkenFrom = 0.95f;     // the first darkening frame shows 0.9
constexpr int kNextScene = 1;            // build index after the splash
}  // namespace

void SplashScreen::ShowIndicator(bool on) {
  // The indicator is the image's first child; an image without children simply has none.
  if (imageReference && imageReference->transform()->childCount() > 0)
    imageReference->transform()->GetChild(0)->gameObject()->SetActive(on);
}

void SplashScreen::Tint() {
  if (imageReference) imageReference->SetColor(sky::Color(colorvalue, colorvalue, colorvalue, 1));
}

void SplashScreen::Start() {
  colorvalue = kStartBrightness;
  ShowIndicator(false);
  if (imageReference) imageReference->SetSprite(splashImage);
  Tint();
  colorUp = true;
  splashState = SplashState::splash;
}

void SplashScreen::Step() {
  // Steps can overshoot 0 or 1; the next Update pins the value.
  colorvalue += colorUp ? kStep : -kStep;
  Tint();
}

void SplashScreen::Update() {
  if (splashState == SplashState::splash) {
    if (colorvalue >= 1) {
      colorvalue = 1;
      waitTime += sky::Time::deltaTime();
      if (waitTime > splashTime) {
        colorUp = false;
        waitTime = 0;
        colorvalue = kDarkenFrom;
      }
    } else if (colorvalue <= 0) {
      colorvalue = 0;
      colorUp = true;
      // The sprite changes while the image is black, so the swap is not seen. colorUp is already
      // true, so the next frame brightens it from 0.
      if (imageReference) imageReference->SetSprite(loadingImage);
      splashState = SplashState::loading;
    } else {
      Step();
    }
    return;
  }
  if (colorvalue >= 1) {
    colorvalue = 1;
    ShowIndicator(true);
    waitTime += sky::Time::deltaTime();
    // The time keeps counting past the limit, so executeOnce is what holds this to one load.
    if (waitTime > loadingTime && !executeOnce) LoadScene();
  } else {
    Step();
  }
}

void SplashScreen::LoadScene() {
  // Set before the event runs, so the guard is already in place for whatever the listeners do.
  executeOnce = true;
  _event.Invoke();
  gameObject()->SetActive(false);
  sky::SceneManager::LoadScene(kNextScene);
}
