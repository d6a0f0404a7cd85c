/*
 * Requests the controller's banner when the panel is enabled and destroys it when the panel is
 * disabled; without a controller both do nothing.
 */
#include "ads/panel_ad.h"

#include "platform/core/codecs.h"

SKY_REGISTER(PanelAd) {
  sky::RegisterEnum<PanelAd::Bannertype>({{"SmallBanner", 0}, {"BigBanner", 1}});
  // The numbers follow the declaration order of AdPosition and must change with it.
  sky::RegisterEnum<AdPosition>({{"Top", 0}, {"Bottom", 1}, {"TopLeft", 2}, {"TopRight", 3}, {"BottomLeft", 4},
                                 {"BottomRight", 5}, {"Center", 6}});
  t.Field("bannerType", &PanelAd::bannerType);
  t.Field("adPosition", &PanelAd::adPosition);
}

void PanelAd::OnEnable() {
  GoogleAdMobController* c = GoogleAdMobController::Instance.get();
  if (!c) return;
  if (bannerType == Bannertype::BigBanner) c->RequestBannerAdMedium(adPosition);
  else c->RequestBannerAdTop(adPosition);
}

// Also runs when the panel is destroyed while active.
void PanelAd::OnDisable() {
  GoogleAdMobController* c = GoogleAdMobController::Instance.get();
  if (!c) return;
  // The type is read again here, so it must stay the same while the panel is enabled.
  if (bannerType == Bannertype::BigBanner) c->DestroyBannerAdMedium();
  else c->DestroyBannerAdTop();
}
