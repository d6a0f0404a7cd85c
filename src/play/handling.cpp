/*
 * Scene-switch handlers that pass the given build index straight to the loader and then enable an
 * optional animation, plus one that hides an optional panel; a reference left unset is skipped.
 */
#include "play/handling.h"

#include "platform/core/codecs.h"
#include "platform/core/scene.h"
#include "platform/tween/animation.h"

SKY_REGISTER(Handling) {
  t.Field("panel", &Handling::panel);
  t.Field("anim", &Handling::anim);
  t.Method("swtich", &Handling::swtich);
  t.Method("swtichCancel", &Handling::swtichCancel);
  t.Method("on_go", &Handling::on_go);
}

void Handling::swtich(int index) {
  sky::SceneManager::LoadScene(index);
  if (anim) anim->SetEnabled(true);
}

void Handling::swtichCancel(int index) {
  sky::SceneManager::LoadScene(index);
  if (anim) anim->SetEnabled(true);
}

void Handling::on_go() {
  if (panel) panel->SetActive(false);
}
