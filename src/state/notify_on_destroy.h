// Tells its subscribers when the object it sits on is destroyed, so that the
// creator of an object made from an asset reference can release the asset.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"

class NotifyOnDestroy : public sky::Component {
  SKY_COMPONENT(NotifyOnDestroy, sky::Component)
 public:
  using Handler = std::function<void(const sky::AssetReference&, NotifyOnDestroy*)>;
  sky::AssetReference AssetReference;

  // Returns a token for Unsubscribe.
  int Subscribe(Handler h);
  void Unsubscribe(int token);
  size_t subscriberCount() const { return subscribers_ ? subscribers_->size() : 0; }
  void OnDestroy() override;

 private:
  // Replaced as a whole on every change, so a handler that unsubscribes while
  // the event is being raised cannot disturb the loop.
  std::shared_ptr<const std::vector<std::pair<int, Handler>>> subscribers_;
  int next_ = 1;
};
