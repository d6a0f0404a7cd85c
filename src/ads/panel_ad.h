// Keeps a banner on screen while its panel is active: the small or the big
// banner of the ad controller, at `adPosition`. Two small-banner panels share
// the controller's one small banner, so the later one wins and either one
// going away removes it.
#pragma once

#include "ads/google_ad_mob_controller.h"
#include "platform/core/component.h"

class PanelAd : public sky::Component {
  SKY_COMPONENT(PanelAd, sky::Component)
 public:
  enum class Bannertype : int32_t { SmallBanner = 0, BigBanner = 1 };
  Bannertype bannerType = Bannertype::SmallBanner;
  AdPosition adPosition = AdPosition::Top;

  void OnEnable() override;
  void OnDisable() override;
};
