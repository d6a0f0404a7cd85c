// The first scene's one piece of logic: the splash picture brightens from
// dark, holds, darkens; then the loading picture brightens and holds with its
// loading indicator; then `_event` is raised once and build index 1 loads.
//
// The brightness steps are per frame (0.05 a frame), the holds in scaled
// seconds, so the fades take twice as long at 30 frames per second while the
// holds stay the same.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/event.h"

namespace sky {
class Image;
class Sprite;
}  // namespace sky

class SplashScreen : public sky::Component {
  SKY_COMPONENT(SplashScreen, sky::Component)
 public:
  enum class SplashState { splash = 0, loading = 1 };
  using MyEvent = sky::Event;

  std::shared_ptr<sky::Sprite> splashImage;
  float splashTime = 3;  // seconds held at full brightness
  std::shared_ptr<sky::Sprite> loadingImage;
  float loadingTime = 3;  // seconds held at full brightness
  sky::Ref<sky::Image> imageReference;  // its first child is the loading indicator
  MyEvent _event;                       // raised once, just before the next scene loads

  float waitTime = 0;
  bool executeOnce = false;
  bool colorUp = true;
  float colorvalue = 0;
  SplashState splashState = SplashState::splash;

  void Start() override;
  void Update() override;

 private:
  void LoadScene();
  void Step();
  void Tint();
  void ShowIndicator(bool on);
};
