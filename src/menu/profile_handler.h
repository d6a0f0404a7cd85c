// The two profile panels: the first-run panel (name, avatar, consent) and
// the profile panel opened from the main menu (name, avatar, flag).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"

namespace sky {
class Button;
class Image;
class InputField;
class Sprite;
class Text;
class Toggle;
}  // namespace sky
class GameMainMenuManager;

class ProfileHandler : public sky::Component {
  // The references are tested before use, so a scene may leave some of them empty; the matching
  // step is then skipped.
  SKY_COMPONENT(ProfileHandler, sky::Component)
 public:
  sky::Ref<sky::GameObject> preGameProfilePanel;
  sky::Ref<sky::Image> PlayerImage;
  sky::Ref<sky::Button> preGameNextButton;
  sky::Ref<sky::Button> preGamePreviousButton;
  sky::Ref<sky::InputField> preGameInputField;
  sky::Ref<sky::Button> AcceptButton;
  sky::Ref<sky::Toggle> togglePrivacy;
  sky::Ref<sky::GameObject> postGameProfilePanel;
  sky::Ref<sky::Image> postGamePlayerAvatarImage;
  sky::Ref<sky::Image> postGameFlagImage;
  sky::Ref<sky::Text> postGameCountryNameText;
  sky::Ref<sky::InputField> postGameInputField;
  // Position i shows the manager's avatar sprite i.
  std::vector<sky::Ref<sky::Image>> postGameAvatarButtons;
  // Source of the sprites and receiver of every choice; without it the arrows still move the index
  // but no picture changes.
  sky::Ref<GameMainMenuManager> menuManager;

  // Position in the manager's avatarSprites, copied from the manager in Start and handed back
  // after each change.
  int avatarIndex = 0;
  // The name last read from the store or its placeholder, not the text being typed; accepting
  // reads the input field instead.
  std::string playerName;

  void Start() override;
  void ShowProfile(int index);
  void PreGameAvatarNext();
  void PreGameAvatarPrevious();
  void ToogleValueChanged();
  void AccceptButton_Click();
  void PostGameProfileAtStart();
  void PostGameFlagChange(std::shared_ptr<sky::Sprite> flag, const std::string& countryName);
  void PostGameProfileAvatar_Button(int index);
  void PostGameAccept_Button();

 private:
  int AvatarCount() const;
  static std::string NameFrom(const sky::InputField* field);
};

// One flag button of a flag list.
class CountryFlagScript : public sky::Component {
  SKY_COMPONENT(CountryFlagScript, sky::Component)
 public:
  // Must equal this button's position in the list handler's countryFlagScript, or the wrong border
  // lights up.
  int index = 0;
  // Not used by the button itself, only passed along to the manager with the flag and country.
  bool postGameProfile = false;
  std::string countryName;
  std::shared_ptr<sky::Sprite> flagSprite;
  sky::Ref<sky::Image> flagImageRefrence;
  sky::Ref<sky::Text> countryNameText;
  sky::Ref<GameMainMenuManager> gameMenuManager;
  // Found in Start rather than registered as a field.
  sky::Ref<class FlagButtonListHandler> flagListHandler;

  void Start() override;
  void OnClick();
  void BorderSetActive(bool check);
};

// Marks the chosen button of a flag list.
class FlagButtonListHandler : public sky::Component {
  SKY_COMPONENT(FlagButtonListHandler, sky::Component)
 public:
  std::vector<sky::Ref<CountryFlagScript>> countryFlagScript;
  // Starts at 0, so the first selection turns off the border of entry 0.
  int currentIdex = 0;

  void ChangeSelection(int index);
};

// Opens and closes the on-screen privacy text.
class privacypolicy : public sky::Component {
  SKY_COMPONENT(privacypolicy, sky::Component)
 public:
  sky::Ref<sky::GameObject> scrollview;
  sky::Ref<sky::GameObject> crossbt;
  // Visible exactly when the text is closed, once either handler has run.
  sky::Ref<sky::GameObject> privacyButton;

  void OnPrivacyButtonClicked();
  void OnExitButtonClicked();
};
