// The content check (`skyramp --check-content`): loads every scene, template,
// level, vehicle and material the way the game does, and then checks what a
// loader cannot see in one file: that each level has what its mode needs
// (a spawn, checkpoints, a finish, fail volumes under the whole line), that
// the references between files resolve, that the automated driver's path
// leads to the finish, that the lists have the sizes the game is built for,
// and that every scene a list or the code names is in the build list.
//
// Each problem is one line naming the file, the object and the field:
//   resources/Levels/Level3.json: Level3/FailBelow: tag "LevelFail": top at y=2.0 is above path point P4 (y=0.0)
#pragma once

#include <string>
#include <vector>

struct ContentCheckRules {
  // The game offers this many levels per mode and this many environments;
  // a shorter list is an error when set, a note when not (while levels are
  // still being written).
  bool listSizes = true;
  int levelsPerMode = 20;
  int environments = 5;
};

struct ContentCheckReport {
  std::vector<std::string> errors;
  std::vector<std::string> notes;  // figures worth seeing: counts, what was checked
};

// Needs an engine (the loader builds objects into a scratch scene); the
// content folder is the one Assets points at. Leaves no scene behind.
ContentCheckReport CheckContent(const ContentCheckRules& rules = {});
