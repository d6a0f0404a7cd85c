// Records every level run from the HUD's side of the wheels, and plays a
// recorded run back in its place. The HUD hands it what the wheels are about
// to read at each physics step (Inputs) and tells it when they have read
// them (AfterWheelsRead) and when one of the few presses with effects beyond
// the five inputs happens (Event). The app calls Frame once a frame, which
// notices a new level starting and a result panel opening.
//
// Steps are counted from the first step the wheels read (the count's
// release): the same step at every frame rate, so one recording serves all.
// A recorded event carries its phase: a press made inside a step after the
// wheels read that step's inputs reaches them one step later, but its drag
// or teleport takes part in that step's physics, and the playback puts it
// back at the same point.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "play/replay_file.h"

class ReplaySession {
 public:
  // Set by the app before the first level.
  static inline std::string gameVersion;
  // Where finished runs are kept ("" keeps none): "last" and one best per
  // level and vehicle.
  static inline std::string folder;

  // The HUD's seam (see above).
  static sky::DriverInputs Inputs(const sky::DriverInputs& fromHud);
  static void AfterWheelsRead();
  // False when a replay is driving and this press is the viewer's, not the
  // recording's: it must not change the run.
  static bool Event(replay::EventKind kind);

  static void Frame();
  // Ends a run still going (the game quitting): it is kept as "last".
  static void End();

  // Plays `run` in the next level instead of recording.
  static void Play(const replay::Run& run);
  static bool playing();
  // The "Replay" button of the result panels: the run just finished is
  // watched in the level again. Nothing of the watched run is stored: no
  // coins, no unlock, no replay of its own (see watching()).
  static void WatchLast();
  // A run being watched from the result panels (not from --replay, whose
  // store is a throwaway one).
  static bool watching();
  // What the playback found: the first step whose pose differed from the
  // recording (-1 none yet), the steps it drove and its pose hash.
  static int64_t divergedAt();
  static uint32_t stepsDriven();
  static uint64_t trajectoryHash();
  // True once the playback drove past the end of its recording.
  static bool ranOut();

  // The current control step (-1 before control starts).
  static int64_t controlStep();
  // A checkpoint passed: kept with the run. Returns the seconds behind the
  // ghost at the same checkpoint (negative: ahead), NaN when there is none.
  static float Checkpoint();
  // The run the level's ghost drives (null: none), chosen as the level
  // starts: the best run of this level and vehicle, else the level's par.
  static std::shared_ptr<const replay::Run> ghostRun();
  static const char* ghostSource();  // "best", "par" or "none"

  // The run being recorded (or the last one finished).
  static const replay::Run& current();

  static std::string LastPath();
  static std::string BestPath(int mode, int level, int vehicle);
  // The content path of a level's par ghost ("replays/par-m0-l00.skyreplay").
  static std::string ParPath(int mode, int level);
  // Keeps `run` as "last", and as the best of its level and vehicle when it
  // is a win that is quicker than the stored best (a damaged best is moved
  // aside and replaced). Returns "" or what went wrong (logged too).
  static std::string Keep(const replay::Run& run);

  static void Reset();  // tests
};
