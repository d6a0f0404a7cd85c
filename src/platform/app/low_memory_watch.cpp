/*
 * Tick adds up frame time and calls Poll about once a second; Poll reads the figures, has IsShort
 * judge them and raises the notice only when the state turns from fine to short.
 */
#include "platform/app/low_memory_watch.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/settings.h"

namespace sky::app {

LowMemoryWatch::LowMemoryWatch(std::string root) : root_(root.empty() || root == "/" ? "" : std::move(root)) {}

bool LowMemoryWatch::IsShort(int availableMb, int totalMb, float stallPercent) {
  if (stallPercent >= kStallPercent) return true;
  if (availableMb < 0 || totalMb <= 0) return false;  // the kernel does not say: no guess
  // 1% of 4000 MB gives a floor of 40 MB; 16000 MB gives 160, capped to 96; 2000 MB gives 20,
  // raised to 32.
  int floorMb = std::max(kFloorMb, std::min(kMinAvailableMb, totalMb * kMinAvailablePercent / 100));
  return availableMb < floorMb;
}

bool LowMemoryWatch::Poll() {
  int total = SystemInfo::ReadMemoryTotalMb(root_);
  int available = SystemInfo::ReadMemoryAvailableMb(root_);
  float stall = SystemInfo::ReadMemoryPressure(root_);
  bool now = IsShort(available, total, stall);
  if (now && !short_) {
    ++notices_;
    log::Warn("memory: ", available, " MB of ", total, " MB available, stalled ", stall < 0 ? 0.0f : stall,
              " % of the time: low-memory notice");
    short_ = true;
    Application::RaiseLowMemory();
  } else if (!now) {
    short_ = false;
  }
  return now;
}

void LowMemoryWatch::Tick(double realSeconds) {
  sinceLast_ += realSeconds;
  if (sinceLast_ < kPollSeconds) return;
  // The excess is dropped, so one long frame causes one poll, not several.
  sinceLast_ = 0;
  Poll();
}

}  // namespace sky::app
