#include "dev/campaign.h"

#include <algorithm>

#include "dev/menu_showcase.h"
#include "menu/car_selection_scene.h"
#include "menu/game_main_menu_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/toggle.h"
#include "play/game_action_manager.h"
#include "state/database_strings.h"
#include "state/owned_vehicles.h"

bool Campaign::Step() {
  if (done()) return true;
  double now = sky::Time::unscaledTime();
  if (now < nextAction_) return false;
  if (GameActionManager* gam = GameActionManager::instance.get(); gam && InLoadedScene(gam)) return InLevel(gam, now);
  if (GameMainMenuManager* menu = GameMainMenuManager::instance.get(); menu && InLoadedScene(menu)) InMenu(menu, now);
  return false;
}

bool Campaign::InLoadedScene(sky::Component* c) {
  return c->gameObject() && c->gameObject()->activeInHierarchy();
}

bool Campaign::Tap(sky::GameObject* g, double now) {
  if (!TapAt(g)) return false;
  nextAction_ = now + kSettle;
  return true;
}

sky::GameObject* Campaign::Find(sky::GameObject* root, const std::string& path) {
  sky::Transform* t = root ? root->transform()->Find(path) : nullptr;
  return t ? t->gameObject() : nullptr;
}

sky::GameObject* Campaign::Root(const std::string& name) {
  return sky::GameObject::Find(name);
}

bool Campaign::InLevel(GameActionManager* gam, double now) {
  bool won = gam->stuntWinPanel && gam->stuntWinPanel->activeInHierarchy();
  bool failed = gam->failPanal && gam->failPanal->activeInHierarchy();
  if (!won && !failed) {
    resultTaken_ = false;
    return false;
  }
  if (!resultTaken_) {
    using sky::PrefsStore;
    Level l;
    l.win = won;
    l.seconds = now;
    l.coins = won ? gam->randomCoin : 0;
    l.level = PrefsStore::GetInt(DatabaseStrings::SelectedLevel, 0);
    l.unlocked = PrefsStore::GetInt(DatabaseStrings::UnlockKeyForMode(0), 1);
    levels.push_back(l);
    resultTaken_ = true;
    nextAction_ = now + kSettle;
    return done();
  }
  // Alternately Next and Home; a failure goes Home to try again from the menu.
  sky::GameObject* panel = won ? gam->stuntWinPanel.get() : gam->failPanal.get();
  bool next = won && levels.size() % 2 == 1;
  Tap(Find(panel, next ? "Next" : "Home"), now);
  return false;
}

void Campaign::InMenu(GameMainMenuManager* m, double now) {
  if (m->Loading && m->Loading->activeInHierarchy()) return;
  // The first-run profile: tick the consent and accept the name offered.
  if (sky::GameObject* pre = Find(Root("ProfileCanvas"), "PreGameProfile"); pre && pre->activeInHierarchy()) {
    sky::GameObject* consent = Find(pre, "Box/Consent");
    auto* t = consent ? consent->GetComponent<sky::Toggle>() : nullptr;
    if (t && !t->isOn) Tap(consent, now);
    else Tap(Find(pre, "Box/Accept"), now);
    return;
  }
  sky::GameObject* ui = Root("MenuCanvas");
  switch (m->windowsState) {
    case WindowsState::MainMenu: return AtShowroom(ui, now);
    case WindowsState::EnviornmentSelection: Tap(Find(ui, "EnvironmentSelection/Env0"), now); return;
    case WindowsState::ModeSelection: Tap(Find(ui, "ModeSelection/Mode0"), now); return;
    case WindowsState::LevelSelection: return AtLevels(m, ui, now);
    default: m->windowsState == WindowsState::Exit ? (void)Tap(Find(ui, "ExitPanel/Box/No"), now) : (void)0; return;
  }
}

void Campaign::AtShowroom(sky::GameObject* ui, double now) {
  CarSelectionScene* s = CarSelectionScene::Insatnce();
  if (!s || !s->IsCarAvailable()) return;
  int want = -1;
  for (int i = 1; i < s->totalCars; ++i)
    if (!IsVehicleOwned(i)) {
      want = i;
      break;
    }
  int coins = sky::PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0);
  if (want > 0 && coins >= s->GetCarPrice(want)) {
    if (GameMainMenuManager::carNum != want) {
      Tap(Find(ui, "MainMenu/NextCar"), now);
      return;
    }
    Tap(Find(ui, "MainMenu/Buy"), now);
    return;
  }
  // A car on show that is not owned (the menu opens on the last one
  // driven, which may have been a level's random pick) has Buy, not Play:
  // browse on to an owned one, as a player would.
  if (GameMainMenuManager::carNum != 0 && !IsVehicleOwned(GameMainMenuManager::carNum)) {
    Tap(Find(ui, "MainMenu/NextCar"), now);
    return;
  }
  Tap(Find(ui, "MainMenu/Play"), now);
}

void Campaign::AtLevels(GameMainMenuManager* m, sky::GameObject* ui, double now) {
  int n = static_cast<int>(m->levelsButtons.size());
  if (n == 0) return;
  int stored = sky::PrefsStore::GetInt(DatabaseStrings::SelectedLevel, 0);
  int open = m->levelsLockState;  // levels below this can be started
  int pick = std::clamp(stored, 0, n - 1);
  // The next level past the open ones is tried once through its video; when
  // the video gave nothing, the last open level is played again.
  if (pick >= open && !(pick == open && videoTries_ < 1)) pick = open - 1;
  sky::GameObject* b = m->levelsButtons[static_cast<size_t>(pick)].get();
  if (!b) return;
  // Scroll the list with its arrows until the button is in view.
  sky::GameObject* view = Find(ui, "LevelSelection/Scroller");
  auto* vr = view ? view->GetComponent<sky::RectTransform>() : nullptr;
  auto* br = b->GetComponent<sky::RectTransform>();
  if (vr && br) {
    sky::Rect v = vr->screenRect(), r = br->screenRect();
    if (r.x < v.x) {
      Tap(Find(ui, "LevelSelection/ScrollLeft"), now);
      return;
    }
    if (r.x + r.width > v.x + v.width) {
      Tap(Find(ui, "LevelSelection/ScrollRight"), now);
      return;
    }
  }
  // Counted only when the button is really tapped: scrolling to it is not a try.
  if (pick < open) videoTries_ = 0;
  else ++videoTries_;
  Tap(b, now);
  // The video's reward (when one plays) arrives later; look again then.
  nextAction_ = now + (pick < open ? 1.0 : 2.0);
}
