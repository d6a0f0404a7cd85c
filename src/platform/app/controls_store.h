// The player's control bindings live with the progress in the store, one
// key per action ("Controls.Gas" = "Key:W,Key:UpArrow,Axis:RightTrigger+").
#pragma once

namespace sky::app {

// Loads the stored bindings over the defaults (a binding that cannot be read
// keeps its default and is named in a warning) and stores every later change.
// Call with the store open.
void LoadStoredControls();
// Stops storing changes (before the store closes).
void StopStoringControls();

}  // namespace sky::app
