#include "flow/wait_for_next_scene.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"

SKY_REGISTER(WaitForNextScene) { t.Method("NextScene", &WaitForNextScene::NextScene); }

void WaitForNextScene::Start() { Invoke(&WaitForNextScene::NextScene, kWaitSeconds); }

// The menu follows the hop in the build list; naming it by that place rather
// than by a fixed number keeps the hop right while the list's head changes.
void WaitForNextScene::NextScene() {
  sky::Scene* own = gameObject()->scene();
  int next = own && own->buildIndex() >= 0 ? own->buildIndex() + 1 : kNextBuildIndex;
  sky::SceneManager::LoadScene(next);
}
