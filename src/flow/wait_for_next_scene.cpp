#include "flow/wait_for_next_scene.h"

#include "platform/core/scene.h"

SKY_REGISTER(WaitForNextScene) { t.Method("NextScene", &WaitForNextScene::NextScene); }

void WaitForNextScene::Start() { Invoke(&WaitForNextScene::NextScene, kWaitSeconds); }

void WaitForNextScene::NextScene() { sky::SceneManager::LoadScene(kNextBuildIndex); }
