/*
 * Runs the flash by cross-fading one image's alpha, and publishes the latest started copy through
 * instance. FadInButton chains the pair: fadIn at once, then fadoutTimer on a delay.
 */
#include "flow/fad_in_fad_out.h"

#include "platform/core/codecs.h"
#include "platform/ui/image.h"
#include "state/global_script.h"

SKY_REGISTER(FadInFadOut) {
  t.Field("img", &FadInFadOut::img);
  t.Method("fadIn", &FadInFadOut::fadIn);
  t.Method("fadOut", &FadInFadOut::fadOut);
  t.Method("FadInButton", &FadInFadOut::FadInButton);
  t.Method("fadoutTimer", &FadInFadOut::fadoutTimer);
}

void FadInFadOut::Start() {
  instance = this;
  // A flash still showing when the last scene left carries over as authored.
  if (!GlobalScript::FadinStatus && img) img->SetAlpha(0);
}

void FadInFadOut::fadIn() {
  if (img) img->CrossFadeAlpha(1, 0.5f, false);
  GlobalScript::FadinStatus = true;
}

void FadInFadOut::fadOut() {
  if (!img) return;
  // Full alpha first, so the fade-out covers the whole range even when it cuts into a fade-in.
  img->SetAlpha(1);
  img->CrossFadeAlpha(0, 0.5f, false);
}

void FadInFadOut::FadInButton() {
  fadIn();
  Invoke(&FadInFadOut::fadoutTimer, 0.8f);
}

void FadInFadOut::fadoutTimer() { fadOut(); }
