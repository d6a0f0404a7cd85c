// What of the game's kit the content never uses: component types that are
// registered but placed in no content file, and track piece kinds that no
// level is built from. A piece built, tested and never met in play is worth
// a designer's look, so the content check lists them as notes.
#pragma once

#include <string>
#include <vector>

struct ContentUsage {
  std::vector<std::string> unusedTypes;       // registered, creatable, in no content file
  std::vector<std::string> unusedPieceKinds;  // TrackPiece kinds no file uses
};

// Reads every .json file under the content folder that Assets points at.
// Types the game only ever adds from code are named in `byCode` and skipped.
ContentUsage FindUnusedContent(const std::vector<std::string>& byCode = {});
