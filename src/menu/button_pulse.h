// Starting and stopping the pulse animation of a menu button, kept behind two
// functions so the menu's window code needs none of the animation headers.
#pragma once

namespace sky {
class GameObject;
}

// Plays (or stops) the Animation on `g`; stopping also puts its scale back to 1.
void SetButtonPulse(sky::GameObject* g, bool on);
bool ButtonPulsing(const sky::GameObject* g);
