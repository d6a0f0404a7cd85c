/*
 * Runs the first-run and in-menu profile panels, the country flag list and the on-screen privacy
 * text. The menu manager holds the chosen avatar, flag and country; the panels draw from its
 * sprites and hand each choice back to it. A typed name stays in its input field until an accept
 * button passes it on, while an avatar or a flag goes to the manager at the tap. A flag button
 * reports its country to the manager first and then asks the list above it to move the highlight.
 */
#include "menu/profile_handler.h"

#include "menu/game_main_menu_manager.h"
#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/render/texture.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "state/database_strings.h"

using sky::PrefsStore;

// The strings are separate from the member names, so renaming a member leaves its registered name
// as it was. The run-time values avatarIndex and playerName are not registered.
SKY_REGISTER(ProfileHandler) {
  t.Field("preGameProfilePanel", &ProfileHandler::preGameProfilePanel);
  t.Field("PlayerImage", &ProfileHandler::PlayerImage);
  t.Field("preGameNextButton", &ProfileHandler::preGameNextButton);
  t.Field("preGamePreviousButton", &ProfileHandler::preGamePreviousButton);
  t.Field("preGameInputField", &ProfileHandler::preGameInputField);
  t.Field("AcceptButton", &ProfileHandler::AcceptButton);
  t.Field("togglePrivacy", &ProfileHandler::togglePrivacy);
  t.Field("postGameProfilePanel", &ProfileHandler::postGameProfilePanel);
  t.Field("postGamePlayerAvatarImage", &ProfileHandler::postGamePlayerAvatarImage);
  t.Field("postGameFlagImage", &ProfileHandler::postGameFlagImage);
  t.Field("postGameCountryNameText", &ProfileHandler::postGameCountryNameText);
  t.Field("postGameInputField", &ProfileHandler::postGameInputField);
  t.Field("postGameAvatarButtons", &ProfileHandler::postGameAvatarButtons);
  t.Field("menuManager", &ProfileHandler::menuManager);
  t.Method("ShowProfile", &ProfileHandler::ShowProfile);
  t.Method("PreGameAvatarNext", &ProfileHandler::PreGameAvatarNext);
  t.Method("PreGameAvatarPrevious", &ProfileHandler::PreGameAvatarPrevious);
  t.Method("ToogleValueChanged", &ProfileHandler::ToogleValueChanged);
  t.Method("AccceptButton_Click", &ProfileHandler::AccceptButton_Click);
  t.Method("PostGameProfileAtStart", &ProfileHandler::PostGameProfileAtStart);
  t.Method("PostGameProfileAvatar_Button", &ProfileHandler::PostGameProfileAvatar_Button);
  t.Method("PostGameAccept_Button", &ProfileHandler::PostGameAccept_Button);
}

namespace {
void Interactable(const sky::Ref<sky::Button>& b, bool on) {
  if (b) b->SetInteractable(on);
}
// The placeholder stands in only when the key is missing; a name stored as an empty string comes
// back empty. The cut to the limit applies to the returned copy, not to the stored value.
std::string StoredNameOr(const char* placeholder) {
  if (!PrefsStore::HasKey(DatabaseStrings::PlayerName)) return placeholder;
  return sky::LimitCharacters(PrefsStore::GetString(DatabaseStrings::PlayerName), GameMainMenuManager::kPlayerNameLimit);
}
}  // namespace

// Zero without a manager, which makes the last valid index -1 for the callers.
int ProfileHandler::AvatarCount() const {
  return menuManager ? static_cast<int>(menuManager->avatarSprites.size()) : 0;
}

// A missing field and an empty one both give NONAME, but a name made of spaces is kept. Accepting
// the prefilled PLAYER unchanged passes on PLAYER, not NONAME.
std::string ProfileHandler::NameFrom(const sky::InputField* field) {
  std::string name = field ? field->text : "";
  return name.empty() ? "NONAME" : name;
}

// The arrows are only turned off here, at the ends of the list, so the scene has to supply them
// enabled. With a single avatar, index 0 is both first and last and both arrows go off.
void ProfileHandler::Start() {
  avatarIndex = menuManager ? menuManager->avatarIndex : 0;
  if (avatarIndex <= 0) Interactable(preGamePreviousButton, false);
  if (avatarIndex >= AvatarCount() - 1) Interactable(preGameNextButton, false);
  if (PlayerImage && menuManager) PlayerImage->SetSprite(menuManager->GetPlayerAvatar());
  // Brings the Accept button in line with the toggle's initial state; otherwise it would keep its
  // scene setting until the toggle first changes.
  ToogleValueChanged();
  playerName = StoredNameOr("PLAYER");
  // Both fields get the limit here, although only the first-run one is filled now; the other is
  // filled whenever its panel opens.
  for (auto* f : {preGameInputField.get(), postGameInputField.get()})
    if (f) f->characterLimit = GameMainMenuManager::kPlayerNameLimit;
  if (preGameInputField) preGameInputField->SetTextWithoutNotify(playerName);
}

// Index 0 means the first-run panel, any other value the in-menu one. The latter is refilled at
// each opening, so text typed but not accepted last time gives way to the stored name.
void ProfileHandler::ShowProfile(int index) {
  if (index == 0) {
    if (preGameProfilePanel) preGameProfilePanel->SetActive(true);
  } else {
    if (postGameProfilePanel) postGameProfilePanel->SetActive(true);
    PostGameProfileAtStart();
  }
}

// Steps forward and stops at the last avatar without wrapping. With 3 avatars, a step from 1 gives
// 2 and turns Next off; a further call stays at 2.
void ProfileHandler::PreGameAvatarNext() {
  int n = AvatarCount();
  avatarIndex = std::min(avatarIndex + 1, n - 1);
  // With no avatars the line above gives min(0 + 1, -1) = -1, so the index is put back to 0.
  if (avatarIndex < 0) avatarIndex = 0;
  Interactable(preGameNextButton, avatarIndex < n - 1);
  Interactable(preGamePreviousButton, true);
  if (!menuManager) return;
  // The manager has to get the new index first: GetPlayerAvatar takes no index, so asking it
  // earlier would show the previous avatar.
  menuManager->SetPlayerAvatar(avatarIndex);
  if (PlayerImage) PlayerImage->SetSprite(menuManager->GetPlayerAvatar());
}

// Stops at 0 in the same way: from 1 the step gives 0 and turns Previous off.
void ProfileHandler::PreGameAvatarPrevious() {
  avatarIndex = std::max(avatarIndex - 1, 0);
  Interactable(preGamePreviousButton, avatarIndex > 0);
  Interactable(preGameNextButton, true);
  if (!menuManager) return;
  menuManager->SetPlayerAvatar(avatarIndex);
  if (PlayerImage) PlayerImage->SetSprite(menuManager->GetPlayerAvatar());
}

// Accept can be pressed only while consent is ticked. Without a toggle it stays off.
void ProfileHandler::ToogleValueChanged() {
  Interactable(AcceptButton, togglePrivacy && togglePrivacy->isOn);
}

// Consent is not tested again here; the state of the Accept button is the gate. PreProfile is set
// to 1 even when there is no manager to take the name.
void ProfileHandler::AccceptButton_Click() {
  if (menuManager) menuManager->PlayerProfileChange(NameFrom(preGameInputField.get()));
  PrefsStore::SetInt(DatabaseStrings::PreProfile, 1);
  if (preGameProfilePanel) preGameProfilePanel->SetActive(false);
}

void ProfileHandler::PostGameProfileAtStart() {
  playerName = StoredNameOr("PLAYER");
  // Buttons and sprites are paired by position up to the end of the shorter list: 6 buttons with 4
  // sprites leave the last 2 as the scene drew them.
  if (menuManager)
    for (size_t i = 0; i < postGameAvatarButtons.size() && i < menuManager->avatarSprites.size(); ++i)
      if (postGameAvatarButtons[i]) postGameAvatarButtons[i]->SetSprite(menuManager->avatarSprites[i]);
  if (postGameInputField) postGameInputField->SetTextWithoutNotify(playerName);
  if (!menuManager) return;
  if (postGamePlayerAvatarImage) postGamePlayerAvatarImage->SetSprite(menuManager->GetPlayerAvatar());
  if (postGameFlagImage) postGameFlagImage->SetSprite(menuManager->GetFlag());
  if (postGameCountryNameText) postGameCountryNameText->text = menuManager->GetCountryName();
}

// Changes only what the panel shows; nothing is stored here.
void ProfileHandler::PostGameFlagChange(std::shared_ptr<sky::Sprite> flag, const std::string& countryName) {
  if (postGameFlagImage) postGameFlagImage->SetSprite(std::move(flag));
  if (postGameCountryNameText) postGameCountryNameText->text = countryName;
}

// The index must be the button's position in postGameAvatarButtons, because the sprites were dealt
// out by position. Closing the panel without Accept does not undo the choice.
void ProfileHandler::PostGameProfileAvatar_Button(int index) {
  if (!menuManager || index < 0 || index >= AvatarCount()) return;
  avatarIndex = index;
  if (postGamePlayerAvatarImage) postGamePlayerAvatarImage->SetSprite(menuManager->avatarSprites[static_cast<size_t>(index)]);
  menuManager->SetPlayerAvatar(index);
}

// Only the name is still outstanding at this point. Unlike the first-run accept, this leaves
// PreProfile alone.
void ProfileHandler::PostGameAccept_Button() {
  if (menuManager) menuManager->PlayerProfileChange(NameFrom(postGameInputField.get()));
  if (postGameProfilePanel) postGameProfilePanel->SetActive(false);
}

// ---- flag list -------------------------------------------------------------------

SKY_REGISTER(CountryFlagScript) {
  t.Field("index", &CountryFlagScript::index);
  t.Field("postGameProfile", &CountryFlagScript::postGameProfile);
  t.Field("countryName", &CountryFlagScript::countryName);
  t.Field("flagSprite", &CountryFlagScript::flagSprite);
  t.Field("flagImageRefrence", &CountryFlagScript::flagImageRefrence);
  t.Field("countryNameText", &CountryFlagScript::countryNameText);
  t.Field("gameMenuManager", &CountryFlagScript::gameMenuManager);
  t.Method("OnClick", &CountryFlagScript::OnClick);
  t.Method("BorderSetActive", &CountryFlagScript::BorderSetActive);
}

// The list handler is searched for among the parents, so the button must sit below it in the
// scene; without one, a click still sets the country but moves no highlight.
void CountryFlagScript::Start() {
  if (flagImageRefrence) flagImageRefrence->SetSprite(flagSprite);
  if (countryNameText) countryNameText->text = countryName;
  flagListHandler = GetComponentInParent<FlagButtonListHandler>();
}

void CountryFlagScript::OnClick() {
  if (gameMenuManager) gameMenuManager->ProfileCountryRef(flagSprite, countryName, postGameProfile);
  if (flagListHandler) flagListHandler->ChangeSelection(index);
}

// The border is taken to be the first child, so placing another child before it would switch that
// one instead.
void CountryFlagScript::BorderSetActive(bool check) {
  if (!gameObject()->children().empty()) gameObject()->children()[0]->SetActive(check);
}

SKY_REGISTER(FlagButtonListHandler) {
  t.Field("countryFlagScript", &FlagButtonListHandler::countryFlagScript);
  t.Field("currentIdex", &FlagButtonListHandler::currentIdex);
  t.Method("ChangeSelection", &FlagButtonListHandler::ChangeSelection);
}

// The old border goes off before the new one comes on, so choosing the same button again leaves it
// lit. An index outside the list, such as -1, clears the highlight and is still remembered; the
// next call then has nothing to turn off.
void FlagButtonListHandler::ChangeSelection(int index) {
  auto at = [this](int i) -> CountryFlagScript* {
    return i >= 0 && i < static_cast<int>(countryFlagScript.size()) ? countryFlagScript[static_cast<size_t>(i)].get()
                                                                     : nullptr;
  };
  if (CountryFlagScript* c = at(currentIdex)) c->BorderSetActive(false);
  currentIdex = index;
  if (CountryFlagScript* c = at(index)) c->BorderSetActive(true);
}

SKY_REGISTER(privacypolicy) {
  t.Field("scrollview", &privacypolicy::scrollview);
  t.Field("crossbt", &privacypolicy::crossbt);
  t.Field("privacyButton", &privacypolicy::privacyButton);
  t.Method("OnPrivacyButtonClicked", &privacypolicy::OnPrivacyButtonClicked);
  t.Method("OnExitButtonClicked", &privacypolicy::OnExitButtonClicked);
}

// The text and its close button appear together while the opening button hides, so the two buttons
// swap places.
void privacypolicy::OnPrivacyButtonClicked() {
  if (scrollview) scrollview->SetActive(true);
  if (crossbt) crossbt->SetActive(true);
  if (privacyButton) privacyButton->SetActive(false);
}

void privacypolicy::OnExitButtonClicked() {
  if (scrollview) scrollview->SetActive(false);
  if (crossbt) crossbt->SetActive(false);
  if (privacyButton) privacyButton->SetActive(true);
}
