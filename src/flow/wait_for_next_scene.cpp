#include "flow/wait_for_next_scene.h"

#include "flow/scene_fader.h"
#include "flow/scene_rules.h"
#include "platform/core/codecs.h"
#include "platform/core/scene.h"

SKY_REGISTER(WaitForNextScene) { t.Method("NextScene", &WaitForNextScene::NextScene); }

void WaitForNextScene::Start() {
  if (!flow::HopAllowed(this, "WaitForNextScene", kNextBuildIndex)) return;
  // The menu comes kWaitSeconds after the hop starts; with a fader the last
  // second of the wait is the fade to black.
  Invoke(&WaitForNextScene::NextScene, SceneFader::Current() ? kWaitSeconds - SceneFader::kSeconds : kWaitSeconds);
}

void WaitForNextScene::NextScene() {
  std::string next = sky::SceneManager::SceneNameAt(kNextBuildIndex);
  if (!next.empty() && SceneFader::Current())
    SceneFader::Go(next);
  else
    sky::SceneManager::LoadScene(kNextBuildIndex);
}
