#include "play/detach_from_parent.h"

#include "platform/core/codecs.h"
#include "platform/core/game_object.h"

SKY_REGISTER(DetachFromParent) { (void)t; }

// Start, not Awake: Awake runs while the template's tree is still being
// walked, and taking a child out of it then would pull the rug from the walk.
void DetachFromParent::Start() { transform()->SetParent(nullptr, true); }
