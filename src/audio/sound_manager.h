// The menu's sounds: the menu music, a second (gameplay) track the menu keeps
// stopped, the button click and other short effects, each played on its own
// throw-away object so that quick presses overlap instead of cutting off.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"

namespace sky {
class AudioClip;
class AudioSource;
}  // namespace sky

struct SoundsClip {
  std::shared_ptr<sky::AudioClip> audioClip;
  std::string soundName;
};

class SoundManager : public sky::Component {
  SKY_COMPONENT(SoundManager, sky::Component)
 public:
  // Every volume given to the music sources is the music volume times this.
  static constexpr float kMusicFactor = 0.6f;

  std::vector<SoundsClip> soundsClips;
  std::shared_ptr<sky::AudioClip> buttonSoundClip;
  std::vector<std::shared_ptr<sky::AudioClip>> OtherSoundsClip;  // [0] the purchase sound
  sky::Ref<sky::AudioSource> mainMenuAudioSource;
  sky::Ref<sky::AudioSource> gamePlayAudioSource;
  float musicVolume = 0.5f;
  float soundVolume = 0.5f;

  void Awake() override;
  void Start() override;

  void ButtonSoundPlay();
  void PlaySound(int index);
  void PlaySound(int index, float vol);
  void PlayOtherSound(int index);
  std::string GetSoundString(int index) const;
  void MainMenuSound(bool check);
  void GamePlaySound(bool check);
  void SetMusicVolume(float volume);

 private:
  void PlayEffect(const std::shared_ptr<sky::AudioClip>& clip, float volume);
  void PlaySoundAt(int index) { PlaySound(index); }
};
