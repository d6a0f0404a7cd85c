// Watches the frame rate of a scene. While it stays below 30 frames per
// second the graphics level drops to Low and the render resolution steps
// down to 90, 80, 70 and 60 % of the native size; the lowered size and the
// step are stored, so the next gameplay scene starts where the last one
// ended, while the menu always returns to the native size.
//
// On the desktop "native" is the window's drawable size: the adjuster lowers
// only the size the game renders at, and the window shows that picture
// scaled, so it never takes full screen (or the window size) away from the
// player. The native size is recorded again whenever the window or display
// has changed since it was stored.
#pragma once

#include <string>

#include "platform/core/component.h"

class QualitySettingsAdjuster : public sky::Component {
  SKY_COMPONENT(QualitySettingsAdjuster, sky::Component)
 public:
  enum class SceneType { Mainmenu = 0, Gameplay = 1 };

  SceneType thisSceneType = SceneType::Mainmenu;
  float timerForFPS_Low = 0;  // seconds below 30 fps that trigger a step
  bool showFps = false;       // draw the frame-rate overlay
  float updateRate = 1;       // frame-rate measurements per second
  // Seconds per physics step while this scene runs.
  float physicsStepLength = 0.0334f;

  float currentFrameRate = 0;
  float accum = 0;
  int frames = 0;
  float timeleft = 0;
  int counter = 0;
  float timer = 0;
  float screenWidth = 0, screenHeight = 0;

  static constexpr int FPS_BOX_WIDTH = 420;
  static constexpr int FPS_BOX_HEIGHT = 64;
  static constexpr int kOverlayHeight = 26;  // drawn height: clear of the HUD's top row
  static constexpr float kLowFrameRate = 30;
  // A step back up needs the rate the larger size would give to stay at or
  // above this, for at least kRoomSeconds (or timerForFPS_Low if longer).
  static constexpr float kRoomFrameRate = 45;
  static constexpr float kRoomSeconds = 3;
  // --show-fps: the overlay in every scene, whatever the scene data says.
  static inline bool showFpsEverywhere = false;
  // A timed run (--bench-frames) measures one size at one level: it
  // measures the frame rate but takes no steps.
  static inline bool holdSteps = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnGUI() override;

  void GetOriginalResolution();
  void AdjustResolution();
  void ResetTimeLeft();
  void UseOptimalResolution();
  void UseOriginalResolution();
  void QualityChange();

  // The overlay's text for the current figures.
  std::string FpsText() const;
  // True once an interval has been measured in this scene (the first one,
  // which holds the scene load, never counts).
  bool hasMeasurement() const { return measured_ > 1; }

  // One step back up towards the native size (nothing at the native size).
  void RaiseResolution();

 private:
  static void SetRenderSize(int width, int height);
  static float FactorAt(int steps);  // the share of the native size after `steps` steps
  void RoomToRaise(float dt);
  int measured_ = 0;  // intervals completed in this scene
  int raisedAt_ = -1;  // measured_ at the last step up
  float roomTimer_ = 0;  // seconds with room to raise
};
