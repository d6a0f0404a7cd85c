#include "dev/menu_showcase.h"

#include "menu/car_selection_scene.h"
#include "menu/game_main_menu_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/toggle.h"

namespace {

constexpr double kSettle = 1.0;  // seconds between two taps: each window has finished opening
constexpr int kCars = 8;
size_t g_next = 0;
double g_after = 0;

sky::GameObject* At(const std::string& path) {
  size_t slash = path.find('/');
  sky::GameObject* root = sky::GameObject::Find(path.substr(0, slash));
  if (!root || slash == std::string::npos) return root;
  sky::Transform* t = root->transform()->Find(path.substr(slash + 1));
  return t ? t->gameObject() : nullptr;
}

}  // namespace

bool TapAt(sky::GameObject* g) {
  if (!g || !g->activeInHierarchy()) return false;
  if (auto* b = g->GetComponent<sky::Selectable>(); b && !b->IsInteractable()) return false;
  auto* rt = g->GetComponent<sky::RectTransform>();
  if (!rt) return false;
  sky::Vec2 c = rt->screenRect().center();
  sky::Input::SimulatePointerDown(0, c);
  sky::Input::SimulatePointerUp(0, c);
  return true;
}

// Each tap is repeated until what it opens is open: a tap that lands while a
// window is still fading in or out is lost, as it would be for a player.
std::vector<MenuShowcase::Tap> MenuShowcase::Taps(const std::string& name) {
  const std::string menu = "MenuCanvas/";
  auto state = [](WindowsState w) {
    return [w] {
      GameMainMenuManager* m = GameMainMenuManager::instance.get();
      return m && m->windowsState == w;
    };
  };
  if (name.rfind("car", 0) == 0 && name.size() == 4 && name[3] >= '0' && name[3] < '0' + kCars) {
    int want = name[3] - '0';
    return {{menu + "MainMenu/NextCar", [want] { return GameMainMenuManager::carNum == want; }}};
  }
  Tap play{menu + "MainMenu/Play", state(WindowsState::EnviornmentSelection)};
  Tap env{menu + "EnvironmentSelection/Env0", state(WindowsState::ModeSelection)};
  Tap mode{menu + "ModeSelection/Mode0", state(WindowsState::LevelSelection)};
  if (name == "environments") return {play};
  if (name == "modes") return {play, env};
  if (name == "levels") return {play, env, mode};
  if (name == "settings") return {{menu + "TopBar/Settings", state(WindowsState::SettingPanel)}};
  if (name == "profile")
    return {{menu + "MainMenu/Profile", [] {
               sky::GameObject* post = At("ProfileCanvas/PostGameProfile");
               return post && post->activeInHierarchy();
             }}};
  if (name == "exit") return {{menu + "TopBar/Back", state(WindowsState::Exit)}};
  return {};
}

std::string MenuShowcase::Check(const std::string& name) {
  if (name == "first-run" || name == "main" || !Taps(name).empty()) return "";
  return "--open-window: expected first-run, main, car0..car7, environments, modes, levels, settings, profile or exit, "
         "not '" + name + "'";
}

void MenuShowcase::Step() {
  if (openWindow.empty() || openWindow == "first-run") return;
  GameMainMenuManager* m = GameMainMenuManager::instance.get();
  if (!m || !m->gameObject() || !m->gameObject()->activeInHierarchy()) return;
  if (m->Loading && m->Loading->activeInHierarchy()) return;
  double now = sky::Time::unscaledTime();
  if (now < g_after) return;
  // The first-run profile comes first on a fresh data folder: consent, then accept.
  if (sky::GameObject* pre = At("ProfileCanvas/PreGameProfile"); pre && pre->activeInHierarchy()) {
    sky::GameObject* consent = At("ProfileCanvas/PreGameProfile/Box/Consent");
    auto* t = consent ? consent->GetComponent<sky::Toggle>() : nullptr;
    if (TapAt(t && !t->isOn ? consent : At("ProfileCanvas/PreGameProfile/Box/Accept"))) g_after = now + kSettle;
    return;
  }
  // The window stack is built once the menu has started; a tap before that opens a
  // window the stack does not know of.
  if (m->windowsState == WindowsState::Starting) return;
  std::vector<Tap> taps = Taps(openWindow);
  while (g_next < taps.size() && taps[g_next].done()) ++g_next;
  if (g_next >= taps.size()) return;
  // Browsing waits for the car on show to finish loading (its buttons are off meanwhile).
  if (CarSelectionScene* s = CarSelectionScene::Insatnce(); s && !s->IsCarAvailable()) return;
  if (TapAt(At(taps[g_next].path))) g_after = now + kSettle;
}
