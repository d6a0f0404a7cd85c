// The gameplay scene's sounds: one effect source, one music source, the clips
// of the in-level events, the music and effect switches and the music dip
// while the accelerator is held.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"

namespace sky {
class AudioClip;
class AudioSource;
}  // namespace sky

class MySoundsManager : public sky::Component {
  SKY_COMPONENT(MySoundsManager, sky::Component)
 public:
  static inline sky::Ref<MySoundsManager> instance;  // set when it starts

  float defaultSoundSourceVolume = 1;  // 0..1, effects when switched on
  float defaultMusicSourceVolume = 1;  // 0..1, music when switched on
  sky::Ref<sky::AudioSource> soundSource;
  sky::Ref<sky::AudioSource> musicSource;
  std::shared_ptr<sky::AudioClip> buttonPress;
  std::shared_ptr<sky::AudioClip> levelComplete;
  std::shared_ptr<sky::AudioClip> countdownTimer3;
  std::shared_ptr<sky::AudioClip> countdownTimer2;
  std::shared_ptr<sky::AudioClip> countdownTimer1;
  std::shared_ptr<sky::AudioClip> countdownTimerEnd;
  std::shared_ptr<sky::AudioClip> CheckPoint;
  std::vector<std::shared_ptr<sky::AudioClip>> AppSounds;    // cheers
  std::vector<std::shared_ptr<sky::AudioClip>> propHitClip;  // 0 box, 1 ball, 2 pin, 3 coin

  void Start() override;

  void PlaySound(std::shared_ptr<sky::AudioClip> _clip);
  void PlaySoundAfterStop(std::shared_ptr<sky::AudioClip> _clip);
  void Stop_PlayingSound();
  void PlaySoundUsingSoundObject(std::shared_ptr<sky::AudioClip> _clip);
  void PropHitSoundPlay(int index);
  void PlayMusic_Menu();
  void PlayMusic_Game();
  void Pause();
  void PauseSound();
  void UnPause();
  void Set_MusicStatus(bool _val);
  void Set_SoundStatus(bool _val);
  void Set_SoundVolume(float _val);
  void Set_MusicVolume(float _val);
  void HudAccelHandingStatus(bool _pressed);
};
