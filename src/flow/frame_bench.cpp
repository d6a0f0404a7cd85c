/*
 * Times presented frames and boils them down to one printed line. Arm sets the target, and Frame,
 * called per presented frame, then moves through warm-up, waiting for ready, and counting, until
 * Finish writes the report. All of it shares one State, and Frame must stay on one thread because
 * the main-thread figure comes from the calling thread's CPU clock.
 */
#include "flow/frame_bench.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/core/settings.h"
#include "platform/render/render_service.h"

namespace {

using Clock = std::chrono::steady_clock;

// Static initialisers run before main: near enough to the process's start.
const Clock::time_point g_processStart = Clock::now();

double CpuSeconds(clockid_t id) {
  timespec t{};
  clock_gettime(id, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct State {
  int target = 0;
  bool done = false;
  bool sawFirst = false;
  double firstFrameMs = 0;
  int warmUp = FrameBench::kWarmUpFrames;
  bool counting = false;
  Clock::time_point last;
  double cpuStart = 0, mainStart = 0;
  Clock::time_point wallStart;
  std::vector<double> frameMs;
  int startW = 0, startH = 0;
  std::string report;
};

State& S() {
  static State s;
  return s;
}

// Stays -1 when the file cannot be opened, so the report still prints.
double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double l = -1;
  in >> l;
  return l;
}

// Nearest rank on a sorted copy, leaving the caller's samples in order. With 300 samples and p =
// 0.9, 0.9 * 299 + 0.5 = 269.6, so index 269 is taken.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

void Finish() {
  State& s = S();
  auto now = Clock::now();
  double wall = std::chrono::duration<double>(now - s.wallStart).count();
  double n = static_cast<double>(s.frameMs.size());
  // n is at least 1 here, since Frame calls Finish only after storing a sample. CPU time sums over
  // threads, so this can exceed the wall time of a frame.
  double cpu = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - s.cpuStart) * 1000.0 / n;
  double mainMs = (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - s.mainStart) * 1000.0 / n;
  double median = Percentile(s.frameMs, 0.5);
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  int level = sky::QualitySettings::GetQualityLevel();
  char line[512];
  std::snprintf(line, sizeof line,
                "bench: quality=%s size=%dx%d scene=%dx%d frames=%zu fps=%.1f fps_mean=%.1f frame_ms_p90=%.1f cpu_ms=%.1f "
                "main_ms=%.1f peak_mb=%ld first_frame_ms=%.0f load=%.2f",
                sky::QualitySettings::names()[static_cast<size_t>(level)].c_str(), sky::Screen::width(),
                sky::Screen::height(), sky::RenderService::lastFrame().sceneWidth,
                sky::RenderService::lastFrame().sceneHeight, s.frameMs.size(), median > 0 ? 1000.0 / median : 0.0, n / wall,
                Percentile(s.frameMs, 0.9), cpu, mainMs, ru.ru_maxrss / 1024, s.firstFrameMs, LoadAverage());
  s.report = line;
  if (s.startW != sky::Screen::width() || s.startH != sky::Screen::height())
    s.report += " (the game changed its render size from " + std::to_string(s.startW) + "x" +
                std::to_string(s.startH) + " during the count)";
  std::printf("%s\n", s.report.c_str());
  std::fflush(stdout);
  s.done = true;
}

}  // namespace

void FrameBench::Arm(int frames) {
  // A target of 0 would read as not armed, hence the floor of 1. Reserving now keeps the vector
  // from reallocating during the count.
  S().target = std::max(1, frames);
  S().frameMs.reserve(static_cast<size_t>(S().target));
}

bool FrameBench::armed() { return S().target > 0; }

const std::string& FrameBench::report() { return S().report; }

bool FrameBench::Frame(bool ready) {
  State& s = S();
  if (s.target <= 0) return false;
  if (s.done) return true;
  auto now = Clock::now();
  if (!s.sawFirst) {
    s.sawFirst = true;
    s.firstFrameMs = std::chrono::duration<double, std::milli>(now - g_processStart).count();
  }
  // Warm-up frames are used up even while ready is false. The first ready frame after them only
  // starts the clocks, so a target of 300 needs 300 more calls.
  if (!s.counting) {
    // The warm-up passes while the level loads; a run that goes into a
    // level is timed from the frame the player gets the car.
    if (s.warmUp > 0) {
      --s.warmUp;
      return false;
    }
    if (!ready) return false;
    s.counting = true;
    s.last = s.wallStart = now;
    s.cpuStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    s.mainStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    s.startW = sky::Screen::width();
    s.startH = sky::Screen::height();
    return false;
  }
  // Each sample spans one call to the next, so it includes everything done between two presents.
  s.frameMs.push_back(std::chrono::duration<double, std::milli>(now - s.last).count());
  s.last = now;
  if (static_cast<int>(s.frameMs.size()) >= s.target) {
    Finish();
    return true;
  }
  return false;
}
