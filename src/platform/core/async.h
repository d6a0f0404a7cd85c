// Asynchronous operations (scene loads, asset loads, unloading unused assets).
// They complete on the main thread between frames, so runs stay repeatable.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace sky {

class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.0f : progress_; }
  // Called once on completion (at once if it is already complete).
  void OnCompleted(std::function<void(AsyncOperation&)> fn);
  void Complete();
  void SetProgress(float p) { progress_ = p; }

 private:
  bool done_ = false;
  float progress_ = 0;
  std::vector<std::function<void(AsyncOperation&)>> completed_;
};

using AsyncOp = std::shared_ptr<AsyncOperation>;

}  // namespace sky
