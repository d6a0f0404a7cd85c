// Enabled components of one kind, kept by weak reference: the renderer walks
// these lists instead of searching every object each frame.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/core/object.h"

namespace sky::detail {

template <class T>
class Registry {
 public:
  void Add(T* t) {
    if (std::find(refs_.begin(), refs_.end(), Ref<T>(t)) == refs_.end()) refs_.push_back(Ref<T>(t));
  }
  void Remove(T* t) {
    for (size_t i = 0; i < refs_.size(); ++i)
      if (refs_[i].id() == t->id()) {
        refs_.erase(refs_.begin() + static_cast<long>(i));
        return;
      }
  }
  // Live members in the order they were enabled; dead entries are dropped.
  const std::vector<T*>& Live() {
    live_.clear();
    size_t w = 0;
    for (size_t i = 0; i < refs_.size(); ++i) {
      if (T* t = refs_[i].get()) {
        live_.push_back(t);
        refs_[w++] = refs_[i];
      }
    }
    refs_.resize(w);
    return live_;
  }

 private:
  std::vector<Ref<T>> refs_;
  std::vector<T*> live_;
};

}  // namespace sky::detail
