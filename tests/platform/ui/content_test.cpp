/*
 * Loads HUD scenes from data and checks that their buttons and slider call component methods that
 * the scene names as strings. A recorder component is registered by name, notes each call it gets,
 * and the tests compare its list after simulated touches. One scene loads without errors; the
 * other has a misspelt method, which must give one load error and leave the pause button working.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/codecs.h"
#include "platform/core/log.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace sky {
namespace {

// Stands in for the HUD: the methods content binds buttons to.
class PedalRecorder : public Component {
  SKY_COMPONENT(PedalRecorder, Component)
 public:
  std::vector<std::string> calls;
  void OnPress_Gas() { calls.push_back("OnPress_Gas"); }
  void OnRelease_Gas() { calls.push_back("OnRelease_Gas"); }
  void OnPress_Pause() { calls.push_back("OnPress_Pause"); }
  // std::to_string writes six decimals, so 0.8 becomes "0.800000" and the first four characters
  // are "0.80".
  void SetVolume(float v) { calls.push_back("SetVolume " + std::to_string(v).substr(0, 4)); }
};
// Binding goes by these strings, so a method left out here could not be found under its name.
SKY_REGISTER(PedalRecorder) {
  t.Method("OnPress_Gas", &PedalRecorder::OnPress_Gas);
  t.Method("OnRelease_Gas", &PedalRecorder::OnRelease_Gas);
  t.Method("OnPress_Pause", &PedalRecorder::OnPress_Pause);
  t.Method("SetVolume", &PedalRecorder::SetVolume);
}

class UIContentTest : public test::UITest {};

TEST_F(UIContentTest, SceneBindsPressReleaseAndClickByMethodName) {
  ASSERT_TRUE(engine->LoadSceneNow("hud", LoadSceneMode::Single));
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(engine->loadErrors.empty()) << engine->loadErrors.front();
  Step();
  auto* hud = GameObject::Find("HUD")->GetComponent<PedalRecorder>();
  GameObject* gas = GameObject::Find("GasButton");
  // Pinned 40 units in from the bottom-right corner.
  EXPECT_EQ(gas->GetComponent<RectTransform>()->screenRect(), (Rect{1080, 40, 160, 160}));
  ASSERT_NE(ui->FindDrawnText("GAS"), nullptr);

  Down(0, Center(gas));
  Tap(1, Center(GameObject::Find("PauseButton")));  // the other hand, while gas is held
  Up(0, Center(gas));
  EXPECT_EQ(hud->calls, (std::vector<std::string>{"OnPress_Gas", "OnPress_Pause", "OnRelease_Gas"}));

  hud->calls.clear();
  GameObject* slider = GameObject::Find("soundSlider");
  Rect r = slider->GetComponent<RectTransform>()->screenRect();
  // The rect is in screen units, so its own x is added: 80 percent along the width must give the
  // value 0.8.
  Tap(0, {r.x + r.width * 0.8f, r.center().y});
  EXPECT_EQ(hud->calls, (std::vector<std::string>{"SetVolume 0.80"}));
  EXPECT_FLOAT_EQ(GameObject::Find("Fill")->GetComponent<RectTransform>()->anchorMax.x, 0.8f);
}

TEST_F(UIContentTest, AMisspeltMethodIsALoadErrorNamingThePlace) {
  log::Capture cap;
  log::SetEcho(false);
  engine->LoadSceneNow("hud_misspelt", LoadSceneMode::Single);
  log::SetEcho(true);
  // ASSERT rather than EXPECT, because the next line reads element 0, which is there only if this
  // holds.
  ASSERT_EQ(engine->loadErrors.size(), 1u);
  const std::string& e = engine->loadErrors[0];
  EXPECT_NE(e.find("hud_misspelt.json"), std::string::npos) << e;
  EXPECT_NE(e.find("Ui_Canves/GasButton"), std::string::npos) << e;
  EXPECT_NE(e.find("OnPres_Gas"), std::string::npos) << e;
  // The rest of the scene still works.
  Step();
  Tap(0, Center(GameObject::Find("PauseButton")));
  EXPECT_EQ(GameObject::Find("HUD")->GetComponent<PedalRecorder>()->calls, (std::vector<std::string>{"OnPress_Pause"}));
}

}  // namespace
}  // namespace sky
