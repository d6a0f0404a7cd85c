// Counts the frames of a windowed run and reports what they cost, so a frame
// rate is one command away:
//
//   skyramp --mode 1 --level 0 --vehicle 0 --autopilot --quality high --bench-frames 300
//
// The first `kWarmUpFrames` frames are let go (loading, the first uploads);
// then, once the player drives (the countdown has handed the car over; at
// once when the run never enters a level), `frames` frames are timed, and one
// line goes to standard output:
//
//   bench: quality=HIGH size=1280x720 scene=1280x720 frames=300 fps=41.2 fps_mean=40.7
//          frame_ms_p90=27.1 cpu_ms=48.3 main_ms=18.0 peak_mb=131 first_frame_ms=212 load=1.52
//
// size is the frame's, scene the size the 3D scene is drawn at before it is
// scaled up under the UI (smaller at LOW); fps is the median frame's; cpu_ms
// is the whole process's CPU time per frame (the software rasteriser's
// threads included), main_ms the main thread's;
// peak_mb the peak resident memory of the run; first_frame_ms the time from
// the start of the process to its first presented frame; load the machine's
// one-minute load average when the count ended (a shared machine's figures
// need it beside them).
#pragma once

#include <string>

class FrameBench {
 public:
  static constexpr int kWarmUpFrames = 30;

  // Arms the count; 0 < frames.
  static void Arm(int frames);
  static bool armed();
  // Once per presented frame; `ready` says the scene to measure runs (the
  // gameplay scene, for a run that goes into a level). True when the count
  // is done and its line printed: the run should end.
  static bool Frame(bool ready);

  // The report line of a finished count (for tests and the log).
  static const std::string& report();
};
