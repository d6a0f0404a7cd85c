// The rules the loading components put on the scenes that hold them, checked
// both when a scene's file is examined (tests walk every shipped scene) and
// when the component itself starts, so a mistake never loops or strands the
// player:
//   - a timed hop (LoadingScript, WaitForNextScene) must not sit in the scene
//     it loads, or the game reloads the same scene for ever;
//   - an overlay that survives scene loads (loadingscreen) must be a root
//     object: only a whole tree can be kept.
#pragma once

#include <string>
#include <vector>

namespace sky {
class Component;
}

namespace flow {

// Build index each timed hop loads, by component type; -1 for other types.
int HopTarget(const std::string& type);
// False with an error line when `hop` sits in the scene at `target`.
bool HopAllowed(const sky::Component* hop, const char* type, int target);
// False with an error line when `overlay` is not on a root object.
bool SurvivorAllowed(const sky::Component* overlay, const char* type);

// Every breach of the rules in the scene file `scenes/NAME.json`, one
// message each naming the file, the object and what is wrong.
std::vector<std::string> CheckScene(const std::string& sceneName);

}  // namespace flow
