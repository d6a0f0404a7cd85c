/*
 * Moves control bindings between PrefsStore and Controls, one string per action; the change
 * callback installed after loading is what writes them back.
 */
#include "platform/app/controls_store.h"

#include <string>

#include "platform/core/log.h"
#include "platform/input/controls.h"
#include "platform/store/prefs_store.h"

namespace sky::app {
namespace {
std::string Key(InputAction a) { return std::string("Controls.") + Controls::ActionName(a); }
}  // namespace

void LoadStoredControls() {
  // Detached first, so a callback left by an earlier load cannot store defaults over bindings not
  // yet read.
  Controls::SetOnChange(nullptr);
  Controls::ResetToDefaults();
  for (int i = 0; i < static_cast<int>(InputAction::Count); ++i) {
    auto a = static_cast<InputAction>(i);
    if (!PrefsStore::HasKey(Key(a))) continue;
    std::string error;
    if (!Controls::Deserialize(a, PrefsStore::GetString(Key(a)), error)) log::Warn("controls: stored binding ", error);
  }
  Controls::SetOnChange([] {
    // Rewrites every action, as the callback is not told which one changed.
    for (int i = 0; i < static_cast<int>(InputAction::Count); ++i) {
      auto a = static_cast<InputAction>(i);
      PrefsStore::SetString(Key(a), Controls::Serialize(a));
    }
  });
}

void StopStoringControls() { Controls::SetOnChange(nullptr); }

}  // namespace sky::app
