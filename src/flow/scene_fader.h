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

 private:
  sky::Routine FadeIn();
  sky::Routine FadeOut(std::string scene);
  void Apply(float t);
};
