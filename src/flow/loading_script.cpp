/*
 * Loads the target scene after a fixed wait, provided flow::HopAllowed agrees; on a refusal no
 * coroutine starts.
 */
#include "flow/loading_script.h"

#include "flow/scene_rules.h"
#include "platform/core/codecs.h"
#include "platform/core/scene.h"

SKY_REGISTER(LoadingScript) {}

void LoadingScript::Start() {
  if (!flow::HopAllowed(this, "LoadingScript", kTarget)) return;
  StartCoroutine(Hop());
}

sky::Routine LoadingScript::Hop() {
  co_await sky::wait::Seconds(kSeconds);
  sky::SceneManager::LoadScene(kTarget);
}
