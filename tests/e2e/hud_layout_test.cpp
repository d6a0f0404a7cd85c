// The shipped gameplay scene's screens, laid out and drawn headless: in every
// state a player can see (driving, with a checkpoint banner, a timer and
// lives; and each of the pause, fail and win panels over the HUD), no two
// texts cover each other. Texts are compared by the box their glyphs cover,
// not by their rectangles, since a label's rectangle is its whole button.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/in_process_game.h"
#include "e2e/run_game.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_service.h"

namespace fs = std::filesystem;

namespace {

class HudLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = e2e::FreshDataDir();
    std::string err;
    ASSERT_TRUE(game_.Start(data_, err)) << err;
    engine_ = game_.engine();
    ui_ = engine_->FindService<sky::UIService>();
    ASSERT_NE(ui_, nullptr);
    ui_->SetDrawWithoutWindow(true);  // record what is drawn
    ASSERT_TRUE(engine_->LoadSceneNow("GamePlay", sky::LoadSceneMode::Single, &err)) << err;
    // Through the loading bar, the intro fly-in and the countdown to the HUD,
    // as a player gets there.
    ASSERT_TRUE(game_.RunUntil([] { return e2e::InProcessGame::Active(sky::GameObject::Find("HUD")); }, 40));
  }
  void TearDown() override {
    game_.Stop();
    fs::remove_all(data_);
  }
  static sky::GameObject* At(const std::string& root, const std::string& path) { return e2e::InProcessGame::At(root, path); }
  static void Show(const std::string& root, const std::string& path, bool on) {
    sky::GameObject* g = At(root, path);
    ASSERT_NE(g, nullptr) << root << "/" << path;
    g->SetActive(on);
  }
  static void Say(const std::string& root, const std::string& path, const std::string& text) {
    sky::GameObject* g = At(root, path);
    ASSERT_NE(g, nullptr) << root << "/" << path;
    g->GetComponent<sky::Text>()->SetText(text);
  }
  // Every pair of drawn texts whose glyph boxes meet, as "a / b".
  std::vector<std::string> Overlaps() {
    engine_->Frame(1.0f / 60.0f);
    std::vector<const sky::UIDrawnItem*> texts;
    for (const sky::UIDrawnItem& it : ui_->drawn())
      if (it.kind == "Text" && it.ink.width > 0 && it.ink.height > 0) texts.push_back(&it);
    std::vector<std::string> out;
    for (size_t i = 0; i < texts.size(); ++i)
      for (size_t j = i + 1; j < texts.size(); ++j) {
        const sky::Rect &a = texts[i]->ink, &b = texts[j]->ink;
        bool meet = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
        if (meet) out.push_back("'" + texts[i]->text + "' (" + texts[i]->object + ") / '" + texts[j]->text + "' (" + texts[j]->object + ")");
      }
    return out;
  }
  size_t TextsDrawn() const {
    size_t n = 0;
    for (const sky::UIDrawnItem& it : ui_->drawn()) n += it.kind == "Text" && it.ink.width > 0;
    return n;
  }

  fs::path data_;
  e2e::InProcessGame game_;
  sky::Engine* engine_ = nullptr;
  sky::UIService* ui_ = nullptr;
};

TEST_F(HudLayout, NoTextCoversAnotherOnTheHudOrAnyPanelAtCommonScreenSizes) {
  // The HUD at its busiest: a checkpoint just passed, a timed level with lives.
  ASSERT_NE(At("HUD", ""), nullptr) << "the HUD never came up";
  ASSERT_TRUE(At("HUD", "")->activeInHierarchy());
  Show("HUD", "CheckPointImage", true);
  Say("HUD", "Timer", "01:15");
  Say("HUD", "Lives", "3");
  Say("HUD", "TotalLives", "5");
  Say("HUD", "CoinsText", "1234567");
  Say("HUD", "SpeedText", "288");
  struct State {
    const char* name;
    const char* panel;  // over the HUD, or null
  };
  const State states[] = {{"driving", nullptr}, {"paused", "PausePanel"}, {"failed", "FailPanel"}, {"won", "WinPanel"}};
  const sky::Vec2 sizes[] = {{1280, 720}, {1920, 1080}, {1024, 768}, {2400, 1080}};
  for (sky::Vec2 size : sizes) {
    sky::Screen::SetResolution(static_cast<int>(size.x), static_cast<int>(size.y), false);
    for (const State& s : states) {
      if (s.panel) Show("Panels", s.panel, true);
      if (s.panel && std::string(s.panel) == "WinPanel") Show("Panels", "WinPanel/Buttons", true);
      std::vector<std::string> o = Overlaps();
      EXPECT_GT(TextsDrawn(), 8u) << s.name;  // the screen was drawn at all
      EXPECT_TRUE(o.empty()) << s.name << " at " << size.x << "x" << size.y << ": " << ::testing::PrintToString(o);
      if (s.panel) Show("Panels", s.panel, false);
    }
  }
  sky::Screen::SetResolution(1280, 720, false);
}

}  // namespace
