// The menu's top bar: coin and gem balance, and buttons that forward to the
// menu controller.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"

namespace sky {
class Sprite;
class Text;
}  // namespace sky

class TopBarManager : public sky::Component {
  SKY_COMPONENT(TopBarManager, sky::Component)
 public:
  sky::Ref<sky::Text> coinText;
  sky::Ref<sky::Text> gemText;

  void OnEnable() override;
  void LateUpdate() override;
  void Back();
  void SeetingClick();
  void RateUs();
  void MoreApps();
  void PrivacyPolicy();

 private:
  void ShowBalance();
};

// Cross-promotion links and their icons, exposed by the service registry.
class AdIconHandler : public sky::Component {
  SKY_COMPONENT(AdIconHandler, sky::Component)
 public:
  std::vector<std::string> GameLinks;
  std::vector<std::shared_ptr<sky::Sprite>> GameIcon;
};

struct AdIconsData {
  std::string texLink;
  std::string appIdentifier;
  std::shared_ptr<sky::Sprite> tex;

  explicit AdIconsData(std::string link);
  static std::string GetPackageNameFromLink(const std::string& link);
};
