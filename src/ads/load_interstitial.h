// The one interstitial loader of the run. The controller loads a single
// interstitial at start-up; bind the controller's OnAdClosedEvent_Interstitial
// to LoadInterstitialByForce and every closed interstitial brings the next,
// a second later.
#pragma once

#include "platform/core/component.h"

class LoadInterstitial : public sky::Component {
  SKY_COMPONENT(LoadInterstitial, sky::Component)
 public:
  static inline sky::Ref<LoadInterstitial> Instance;

  void Awake() override;
  void LoadInterstitialByForce();
  void _loadInterstitial();
};
