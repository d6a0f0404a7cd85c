/*
 * Update measures the selected vehicle against a polyline that FindLine gathers once and line_
 * then keeps, so path objects moved later have no effect. CourseFraction does the geometry.
 */
#include "play/course_progress.h"

#include <algorithm>
#include <cmath>

#include "platform/core/codecs.h"
#include "platform/core/game_object.h"
#include "platform/ui/image.h"
#include "play/game_action_manager.h"

SKY_REGISTER(CourseProgress) {
  t.Field("fill", &CourseProgress::fill);
  t.Field("pathName", &CourseProgress::pathName);
}

float CourseFraction(const std::vector<sky::Vec3>& line, sky::Vec3 p) {
  if (line.size() < 2) return 0;
  float total = 0, best = INFINITY, at = 0;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    sky::Vec3 a = line[i], d = line[i + 1] - a;
    float len = glm::length(d);
    // The clamp keeps the nearest point on the segment; one of 1e-4 or shorter uses its start,
    // avoiding a division by zero.
    float t = len > 1e-4f ? std::clamp(glm::dot(p - a, d) / (len * len), 0.0f, 1.0f) : 0.0f;
    float dist = glm::length(a + d * t - p);
    if (dist < best) {
      best = dist;
      // With points at x = 0, 10 and 30 and the car at 15, t is 0.25, at is 10 + 5, and the result
      // is 15 / 30 = 0.5.
      at = total + t * len;
    }
    total += len;
  }
  return total > 1e-4f ? std::clamp(at / total, 0.0f, 1.0f) : 0.0f;
}

bool CourseProgress::FindLine() {
  sky::GameObject* path = sky::GameObject::Find(pathName);
  GameActionManager* gam = GameActionManager::instance.get();
  if (!path || !gam || !gam->selectedVehicle) return false;
  // From where the car starts: the spawn comes before the first point.
  line_.push_back(gam->selectedVehicle->transform()->position());
  for (auto& c : path->children()) line_.push_back(c->transform()->position());
  if (sky::GameObject* finish = sky::GameObject::FindWithTag("LevelComplete"))
    line_.push_back(finish->transform()->position());
  return line_.size() >= 2;
}

void CourseProgress::Update() {
  sky::Image* bar = fill.get();
  GameActionManager* gam = GameActionManager::instance.get();
  if (!bar || !gam || !gam->selectedVehicle) return;
  // A failed try can leave the car's position in line_; clearing it lets the next frame start
  // afresh.
  if (line_.empty() && !FindLine()) {
    line_.clear();
    return;
  }
  float f = CourseFraction(line_, gam->selectedVehicle->transform()->position());
  // A hundredth of the strip is under a pixel on any screen: no redraw for less.
  if (std::fabs(f - shown_) < 0.002f) return;
  // Stored only on a redraw, so small steps add up until they reach the threshold.
  shown_ = f;
  bar->SetFillAmount(f);
}
