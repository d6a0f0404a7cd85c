/*
 * Copies the stored coin and gem totals into the bar's texts and passes the bar's button presses
 * on to the menu controller. The forwarding methods look the controller up through Menu() at each
 * press, so a press does nothing while no menu instance exists. The end of the code derives an app
 * identifier from a promotion link.
 */
#include "menu/top_bar_manager.h"

#include "menu/game_main_menu_manager.h"
#include "platform/core/codecs.h"
#include "platform/render/texture.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/text.h"
#include "state/database_strings.h"

using sky::PrefsStore;

SKY_REGISTER(TopBarManager) {
  t.Field("coinText", &TopBarManager::coinText);
  t.Field("gemText", &TopBarManager::gemText);
  t.Method("Back", &TopBarManager::Back);
  t.Method("SeetingClick", &TopBarManager::SeetingClick);
  t.Method("RateUs", &TopBarManager::RateUs);
  t.Method("MoreApps", &TopBarManager::MoreApps);
  t.Method("PrivacyPolicy", &TopBarManager::PrivacyPolicy);
}

void TopBarManager::OnEnable() { ShowBalance(); }

// The balance changes under the bar while it stays up (a purchase, a spin
// prize, a reward): a figure the store no longer holds misleads the player,
// so the bar follows the store every frame, after the frame's presses.
void TopBarManager::LateUpdate() { ShowBalance(); }

void TopBarManager::ShowBalance() {
  // Assigns only when the figure has changed, so the check made each frame leaves an unchanged
  // text alone. An unset text is skipped.
  auto show = [](sky::Text* t, int value) {
    std::string s = std::to_string(value);
    if (t && t->text != s) t->text = s;
  };
  show(coinText.get(), PrefsStore::GetInt(DatabaseStrings::TotalCoins, 0));
  show(gemText.get(), PrefsStore::GetInt(DatabaseStrings::TotalGems, 0));
}

namespace {
GameMainMenuManager* Menu() { return GameMainMenuManager::instance.get(); }
}  // namespace

void TopBarManager::Back() {
  if (auto* m = Menu()) m->Back();
}
void TopBarManager::SeetingClick() {
  if (auto* m = Menu()) m->SettingClick();
}
void TopBarManager::RateUs() {
  if (auto* m = Menu()) m->RateUs();
}
void TopBarManager::MoreApps() {
  if (auto* m = Menu()) m->moreapp();
}
void TopBarManager::PrivacyPolicy() {
  if (auto* m = Menu()) m->Privacy();
}

SKY_REGISTER(AdIconHandler) {
  t.Field("GameLinks", &AdIconHandler::GameLinks);
  t.Field("GameIcon", &AdIconHandler::GameIcon);
}

// The identifier is read from texLink, not from the parameter, which has been moved from by then.
// This relies on texLink being declared before appIdentifier.
AdIconsData::AdIconsData(std::string link) : texLink(std::move(link)), appIdentifier(GetPackageNameFromLink(texLink)) {}

// Takes the part after the last slash, cuts it at the question mark and drops the last dot with
// what follows: "icons/com.studio.game.png?s=2" gives "com.studio.game". A name without a dot
// gives an empty string.
std::string AdIconsData::GetPackageNameFromLink(const std::string& link) {
  std::string last = link.substr(link.rfind('/') == std::string::npos ? 0 : link.rfind('/') + 1);
  last = last.substr(0, last.find('?'));
  size_t dot = last.rfind('.');
  return dot == std::string::npos ? "" : last.substr(0, dot);
}
