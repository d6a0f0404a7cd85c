// The settings panel (menu window and pause panel): quality step, sound
// volume (the master listener volume), music volume and the ghost car,
// stored at once except quality, which the done button stores.
#pragma once

#include "platform/core/component.h"

namespace sky {
class Button;
class Slider;
class Text;
}  // namespace sky

class Settings : public sky::Component {
  SKY_COMPONENT(Settings, sky::Component)
 public:
  bool initOnEnable = true;
  sky::Ref<sky::Button> qualityPreButton;
  sky::Ref<sky::Button> qualityNextButton;
  sky::Ref<sky::Text> qualityText;
  sky::Ref<sky::Slider> soundSlider;  // 0..1
  sky::Ref<sky::Button> soundPlusButton;
  sky::Ref<sky::Button> soundNagtiveButton;
  sky::Ref<sky::Slider> musicSlider;  // 0..1
  sky::Ref<sky::Button> musicPlusButton;
  sky::Ref<sky::Button> musicNagtiveButton;
  sky::Ref<sky::Text> ghostText;  // "ON" or "OFF"
  int QualityIndex = 2;  // 0 low, 1 medium, 2 high
  float s_value = 0.5f;
  float m_value = 0.5f;

  void OnEnable() override;

  void Init();
  void QualityTextSetting(int number);
  void QualityNext(int index);  // 1 up, anything else down
  void SoundIncDec(int incVal);  // 1 up, anything else down, by 0.1
  void MusicIncDec(int incVal);
  void GhostToggle();  // shows or hides the ghost of the level's best run
  void Done_Button_Click();
};
