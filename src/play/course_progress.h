// The HUD's progress strip: how far along the course the car is, from the
// spawn to the finish, as the fill of a horizontal bar. The course is the
// level's own driving line (its "DrivePath" points, then the finish volume),
// so a course that bends, climbs or passes over itself reads right: the car
// is matched to the nearest stretch of line in three dimensions, not to a
// straight distance from the start.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/math/vec.h"

namespace sky {
class Image;
}  // namespace sky

// The share (0..1) of the polyline `line` that lies before the point on it
// nearest to `p`; 0 for a line with no length.
float CourseFraction(const std::vector<sky::Vec3>& line, sky::Vec3 p);

class CourseProgress : public sky::Component {
  SKY_COMPONENT(CourseProgress, sky::Component)
 public:
  sky::Ref<sky::Image> fill;  // a Filled image: its fillAmount is the share driven
  std::string pathName = "DrivePath";

  void Update() override;

 private:
  bool FindLine();
  std::vector<sky::Vec3> line_;
  float shown_ = -1;
};
