// The level and the mode being played, or about to be: their one home is the
// store ("SelectedLevel", "SelectedMode"), where the menu, the command line
// and a win leave them and from which the gameplay scene builds its level.
// The game's other names for them (GameMainMenuManager::levelNum and
// selectedMode, DatabaseStrings::levelIndex) are views of that home rather
// than copies, so none is left behind when another path moves the level: a
// level started from the command line, or advanced by a win, once left the
// menu's copy at the level before. GameActionManager::currentLevel is the
// level just won, read from this home at the win (the win then moves the home
// on to the next level); MyLevelManager's play counters count levels played
// and are not the current level.
#pragma once

#include <string>

// An int kept under one store key: reading it reads the store, assigning to
// it writes the store.
class StoredInt {
 public:
  // `key` must outlive the view (the game's keys are static strings).
  explicit StoredInt(const std::string& key, int fallback = 0) : key_(key), fallback_(fallback) {}
  operator int() const;
  StoredInt& operator=(int value);
  StoredInt(const StoredInt&) = delete;  // a view, not a value: copy the int
  StoredInt& operator=(const StoredInt&) = delete;

 private:
  const std::string& key_;
  int fallback_;
};
