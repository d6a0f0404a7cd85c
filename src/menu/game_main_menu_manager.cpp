#include "menu/game_main_menu_manager.h"

SKY_REGISTER(GameMainMenuManager) {
  t.Method("Back", &GameMainMenuManager::Back);
  t.Method("SetMusicVolume", &GameMainMenuManager::SetMusicVolume);
}

void GameMainMenuManager::Awake() { instance = this; }

// The window stack and the menu's sound manager live with the menu; until
// they exist there is nothing to go back from and no music source to set.
void GameMainMenuManager::Back() {}
void GameMainMenuManager::SetMusicVolume(float) {}
