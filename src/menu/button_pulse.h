// Starting and stopping the pulse animation of a menu button. Kept apart
// because the animation headers and the UI image headers cannot meet in one
// file (both name a WrapMode).
#pragma once

namespace sky {
class GameObject;
}

// Plays (or stops) the Animation on `g`; stopping also puts its scale back to 1.
void SetButtonPulse(sky::GameObject* g, bool on);
bool ButtonPulsing(const sky::GameObject* g);
