// The gameplay scene's sounds: one effect source, one music source, the clips
// of the in-level events, the music and effect switches and the music dip
// when the accelerator is pressed.
//
// The music is the track of the world being played (`environmentMusic`, by
// the stored environment), and the player's stored music volume scales it:
// at the stored default (0.5) the level music plays at the manager's own
// volumes (0.4), at 0 it is silent, at 1 twice as loud (at most 1). The dip
// under the accelerator is brief: after `duckSeconds` of real time the music
// comes back up even while the pedal is held.
#pragma once

#include <memory>
#include <string>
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
  // The music of each world, by environment index ("sounds/music_env0.ogg",
  // ...); only the one played is loaded. Empty: `musicSource` keeps its clip.
  std::vector<std::string> environmentMusic;
  float duckSeconds = 1.5f;  // real seconds the music stays dipped under a held accelerator
  float duckReturnSeconds = 1.0f;  // real seconds it takes to come back up

  // The stored music volume as a factor on the level's music volumes:
  // stored / 0.5, within 0..2 (1 with nothing stored).
  static float StoredMusicFactor();
  // Sets the music source from GameActionManager's music volume, the music
  // switch and the stored music volume (the settings panel calls it when the
  // player changes the music volume in the level).
  void ApplyMusicVolume();

  void Awake() override;
  void Start() override;
  void Update() override;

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

 private:
  float LevelMusic(float v) const;
  double duckedAt_ = -1;   // real seconds of the last dip, < 0 none pending
  float duckFrom_ = 0;     // the music volume the dip went down to
};
