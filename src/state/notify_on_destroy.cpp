/*
 * Keeps the handler list as an unchanging snapshot: each change builds a new vector and swaps the
 * pointer.
 */
#include "state/notify_on_destroy.h"

#include "platform/core/codecs.h"

SKY_REGISTER(NotifyOnDestroy) { t.Field("AssetReference", &NotifyOnDestroy::AssetReference); }

int NotifyOnDestroy::Subscribe(Handler h) {
  auto list = std::make_shared<std::vector<std::pair<int, Handler>>>(subscribers_ ? *subscribers_ : std::vector<std::pair<int, Handler>>{});
  int token = next_++;
  list->push_back({token, std::move(h)});
  subscribers_ = std::move(list);
  return token;
}

void NotifyOnDestroy::Unsubscribe(int token) {
  if (!subscribers_) return;
  auto list = std::make_shared<std::vector<std::pair<int, Handler>>>();
  for (auto& s : *subscribers_)
    if (s.first != token) list->push_back(s);
  subscribers_ = std::move(list);
}

void NotifyOnDestroy::OnDestroy() {
  if (!subscribers_ || subscribers_->empty()) return;
  // This second owner keeps the old vector alive if a handler unsubscribes during the loop. A
  // handler removed midway is still called in this round.
  auto list = subscribers_;  // raised once, with the list as it stood
  for (auto& s : *list) s.second(AssetReference, this);
}
