/*
 * Adds a fixed step to the local scale on each Update, once the delayed Initialize has set mStart.
 * A pop-up clears mStart when it passes maxSize and so stops; a heartbeat keeps mStart and flips
 * isMaxSize at either limit to turn round.
 */
#include "flow/size_animation.h"

#include "platform/core/codecs.h"

SKY_REGISTER(SizeAnimation) {
  sky::RegisterEnum<SizeAnimation::state>({{"HEARBEAT", 0}, {"POPUP", 1}});
  t.Field("startDelay", &SizeAnimation::startDelay);
  t.Field("minSize", &SizeAnimation::minSize);
  t.Field("maxSize", &SizeAnimation::maxSize);
  t.Field("speed", &SizeAnimation::speed);
  t.Field("animationState", &SizeAnimation::animationState);
  t.Method("Initialize", &SizeAnimation::Initialize);
  t.Method("PopUp", &SizeAnimation::PopUp);
  t.Method("GoLow", &SizeAnimation::GoLow);
  t.Method("GoHigh", &SizeAnimation::GoHigh);
}

void SizeAnimation::OnEnable() {
  Invoke(&SizeAnimation::Initialize, startDelay);
  // The scale is zeroed at once, not after the delay, so the panel does not show at full size
  // while it waits.
  if (animationState == state::POPUP) transform()->SetLocalScale({0, 0, 0});
}

void SizeAnimation::Initialize() { mStart = true; }

void SizeAnimation::AddScale(float d) { transform()->SetLocalScale(transform()->localScale() + sky::Vec3(d)); }

void SizeAnimation::Update() {
  if (!mStart) return;
  if (animationState == state::POPUP)
    PopUp();
  else if (isMaxSize)
    GoLow();
  else
    GoHigh();
}

void SizeAnimation::PopUp() {
  AddScale(speed);
  // The limit is tested after the step, so the final scale can exceed maxSize by up to one step.
  if (transform()->localScale().x > maxSize) mStart = false;
}

// The names are the game's own: GoLow grows towards the upper size, GoHigh
// shrinks towards the lower one.
void SizeAnimation::GoLow() {
  AddScale(speed);
  if (transform()->localScale().x > maxSize) isMaxSize = false;
}

void SizeAnimation::GoHigh() {
  AddScale(-speed);
  if (transform()->localScale().x <= minSize) isMaxSize = true;
}
