// Fades the screen in from black when its scene starts, and out to black
// before loading another scene by name (`FadeTo`, bound to buttons).
//
// A name that is no scene is refused before the screen darkens, and a scene
// that fails to load brings the picture back: the player is never left on a
// black screen. While the image is clear it lets pointers through.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/tween/animation_curve.h"

namespace sky {
class Image;
}

class SceneFader : public sky::Component {
  SKY_COMPONENT(SceneFader, sky::Component)
 public:
  sky::Ref<sky::Image> img;  // full-screen image in front of the scene
  sky::AnimationCurve curve = sky::AnimationCurve::Linear(0, 0, 1, 1);  // fade time (0..1 s) to alpha

  void Start() override;
  void FadeTo(std::string scene);
  // True when `scene` names a scene file the game can load.
  static bool SceneExists(const std::string& scene);
  // Changes to `scene` through the loaded scene's fader when there is one and
  // the game clock runs (the fade is on scaled time, a paused fade would never
  // end); otherwise loads it at once. Buttons that leave a scene call this.
  static void Go(const std::string& scene);
  // The fader `Go` would use now, or none.
  static SceneFader* Current();
  static constexpr float kSeconds = 1;  // a fade runs its curve from 0 to 1 s

 private:
  sky::Routine FadeIn();
  sky::Routine FadeOut(std::string scene);
  void Apply(float t);
};
