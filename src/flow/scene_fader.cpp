/*
 * Darkens and clears one black image from coroutines, and changes scenes around them. Start runs
 * FadeIn; FadeTo checks the name and starts FadeOut, which loads the scene once the image is dark.
 * Both routines hand their running time to Apply, which turns it into alpha through the curve. Go
 * picks between that path and an immediate load.
 */
#include "flow/scene_fader.h"

#include <filesystem>

#include "platform/core/assets.h"
#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/ui/image.h"

SKY_REGISTER(SceneFader) {
  t.Field("img", &SceneFader::img);
  t.Field("curve", &SceneFader::curve);
  t.Method("FadeTo", &SceneFader::FadeTo);
}

bool SceneFader::SceneExists(const std::string& scene) {
  // The name becomes part of a path, so one with a slash or ".." could point outside scenes/.
  if (scene.empty() || scene.find('/') != std::string::npos || scene.find("..") != std::string::npos) return false;
  std::error_code ec;
  // With an error code, a failed lookup counts as no scene instead of throwing.
  return std::filesystem::is_regular_file(sky::Assets::Resolve("scenes/" + scene + ".json"), ec);
}

SceneFader* SceneFader::Current() {
  SceneFader* fader = sky::GameObject::FindObjectOfType<SceneFader>();
  return fader && fader->isActiveAndEnabled() && fader->img && sky::Time::timeScale() > 0 ? fader : nullptr;
}

void SceneFader::Go(const std::string& scene) {
  SceneFader* fader = Current();
  if (fader && SceneExists(scene)) {
    fader->FadeTo(scene);
    return;
  }
  // A name without a scene file also ends up here, fader or not, because FadeTo would refuse it.
  sky::SceneManager::LoadScene(scene);
}

void SceneFader::Apply(float t) {
  if (!img) return;
  float a = curve.Evaluate(t);
  img->SetColor(sky::Color(0, 0, 0, a));
  // A clear fader must not swallow the taps meant for the buttons under it.
  img->raycastTarget = a > 0.001f;
}

void SceneFader::Start() { StartCoroutine(FadeIn()); }

sky::Routine SceneFader::FadeIn() {
  float t = 1;
  do {
    // Time moves before the image is drawn, so the last pass applies a value at or below 0: frames
    // of 0.4 s give 0.6, 0.2 and -0.2.
    t -= sky::Time::deltaTime();
    Apply(t);
    co_await sky::wait::NextFrame();
  } while (t > 0);
}

void SceneFader::FadeTo(std::string scene) {
  if (!SceneExists(scene)) {
    sky::log::Error("SceneFader.FadeTo: there is no scene '", scene, "'; staying here");
    return;
  }
  StartCoroutine(FadeOut(std::move(scene)));
}

sky::Routine SceneFader::FadeOut(std::string scene) {
  float t = 0;
  do {
    t += sky::Time::deltaTime();
    Apply(t);
    co_await sky::wait::NextFrame();
  } while (t < 1);
  sky::SceneManager::LoadScene(scene);
  // A scene that loads replaces this one (and this routine) at the end of
  // the frame; still being here two frames on means it did not load.
  co_await sky::wait::NextFrame();
  co_await sky::wait::NextFrame();
  sky::log::Error("SceneFader.FadeTo: scene '", scene, "' did not load; fading back in");
  // FadeIn starts again from 1, where FadeOut left the image.
  co_await FadeIn();
}
