// A canvas: the root of a UI tree, drawn over the 3D scene.
//
// It fills the screen. With ScaleWithScreenSize (the default) its units are
// those of `referenceResolution`, scaled to the real screen: by width
// (matchWidthOrHeight 0), by height (1) or a blend in between, taken in log
// space so that doubling one side and halving the other meets in the middle.
// ConstantPixelSize uses `scaleFactor` pixels per unit.
//
// Root canvases draw in `sortingOrder` (lowest first; equal orders in the
// order they were enabled); later canvases are on top and are hit first. A
// canvas inside another canvas is laid out and drawn as part of its parent.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/ui/rect_transform.h"

namespace sky {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
  SKY_COMPONENT(Canvas, Component)
 public:
  CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1280.0f, 720.0f};  // canvas units
  float matchWidthOrHeight = 0.5f;            // 0 width .. 1 height
  float scaleFactor = 1;                      // pixels per unit (ConstantPixelSize)
  int sortingOrder = 0;
  // Drawn under the 3D scene instead of over it (a menu backdrop behind a
  // showroom car); it never catches pointers. Needs a window: cameras that
  // should let it show through clear neither colour nor sky.
  bool behindScene = false;
  // Keyboard and gamepad focus may move onto its controls. A driving HUD
  // turns it off: its keys steer, and its buttons are for fingers.
  bool navigation = true;

  // Pixels per canvas unit on the current screen.
  float pixelScale() const;
  // The canvas rectangle in its own units (origin 0, 0).
  Rect rect() const;
  bool isRootCanvas() const;

  // Enabled root canvases, in drawing order.
  static std::vector<Canvas*> RootCanvases();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace sky
