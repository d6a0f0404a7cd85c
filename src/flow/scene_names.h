// The game's scenes by the names their files have under content/scenes (and
// in content/build.json), written once for every script that loads one.
#pragma once

namespace scenes {

inline constexpr const char* kGamePlay = "GamePlay";       // the level being driven
inline constexpr const char* kTitleHop = "mainmenu_scene"; // the title shown a moment before the menu
inline constexpr const char* kMainMenu = "mainmenu_scene1";
inline constexpr const char* kSpinWheel = "SpinWheel";
inline constexpr const char* kAllCars = "AllCars";         // the showroom's cars, loaded beside the menu

}  // namespace scenes
