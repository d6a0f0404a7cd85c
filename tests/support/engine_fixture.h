// A fresh engine per test, with the content folder of the test data (or the
// game's own content), and helpers to run frames.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"

namespace sky::test {

class EngineTest : public ::testing::Test {
 protected:
  // `content` is relative to tests/ ("platform/core/data"), or empty for the game's content.
  explicit EngineTest(std::string content = "") : content_(std::move(content)) {}
  void SetUp() override {
    Assets::SetContentRoot(content_.empty() ? std::string(SKY_CONTENT_DIR)
                                            : std::string(SKY_TEST_DIR) + "/" + content_);
    engine = std::make_unique<Engine>();
    // Tests start in a blank scene so that objects can be created at once.
    engine->NewScene("Test");
  }
  void TearDown() override {
    engine.reset();
    Assets::ClearCache();
  }
  // Runs `frames` frames of `dt` real seconds each.
  void Step(int frames = 1, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) engine->Frame(dt);
  }
  // Runs frames until `seconds` of real time have passed.
  void RunFor(float seconds, float dt = 1.0f / 60.0f) {
    int n = static_cast<int>(seconds / dt + 0.5f);
    Step(n, dt);
  }
  std::unique_ptr<Engine> engine;

 private:
  std::string content_;
};

}  // namespace sky::test
