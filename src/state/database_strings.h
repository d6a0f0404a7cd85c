// The names of the stored keys, as the game has always written them. Stored
// data from earlier installs must still be found under these exact keys, odd
// spellings included ("qualityIndx", "EnviornmnetSelection", "GameIsRunnig").
#pragma once

#include <string>

#include "state/current_level.h"

class DatabaseStrings {
 public:
  static inline const std::string Car = "Car";  // prefix: "Car" + vehicle index
  static inline const std::string TotalCoins = "TotalCoins";
  static inline const std::string TotalGems = "TotalGems";
  static inline const std::string FlagIndex = "FlagIndex";
  static inline const std::string AvatarIndex = "AvatarIndex";
  static inline const std::string PlayerName = "PlayerName";
  static inline const std::string PreProfile = "PreProfile";
  static inline const std::string CountryName = "CountryName";
  static inline const std::string SelectedLevel = "SelectedLevel";
  static inline const std::string SelectedCar = "SelectedCar";
  static inline const std::string SelectedMode = "SelectedMode";
  static inline const std::string ModeCarrerUnlockState = "unlockstatus";
  static inline const std::string ModeStuntUnlockState = "unlockstatus_stunt";
  static inline const std::string ModeMegaRampUnlockState = "unlockstatus_megaramp";
  static inline const std::string EnviornmnetSelection = "EnviornmnetSelection";
  static inline const std::string GameIsRunnig = "GameIsRunnig";
  // Not a key: the current level (its home is SelectedLevel, see state/current_level.h).
  static inline StoredInt levelIndex{SelectedLevel};
  static inline const std::string SoundVolume = "SoundVolume";
  static inline const std::string MusicVolume = "MusicVolume";
  static inline const std::string QualityIndex = "qualityIndx";
  // Whether a level shows the ghost of its best run (or its par): int 0/1, default 1.
  static inline const std::string GhostCar = "GhostCar";
  // The prize wheel (ints): the local day of the last free spin as yyyymmdd,
  // and the coins of a spin chosen but not yet paid (0 when none).
  static inline const std::string SpinWheelDay = "SpinWheelDay";
  static inline const std::string SpinWheelOwed = "SpinWheelOwed";

  // "Car" + index in decimal, no padding: vehicle 12 is "Car12".
  static std::string CarKey(int index) { return Car + std::to_string(index); }
  // The unlock-count key of a game mode; every mode other than 0 and 1 is mega ramp.
  static const std::string& UnlockKeyForMode(int mode) {
    return mode == 0 ? ModeCarrerUnlockState : mode == 1 ? ModeStuntUnlockState : ModeMegaRampUnlockState;
  }
};
