/*
 * Rotations, angles and smoothing for callers that work in degrees: values become radians on the
 * way into GLM and the trig calls, and degrees again on the way out. Angle differences pass
 * through Wrap360 and Wrap180, so interpolation takes the short way round. Near-zero vectors get a
 * fallback result instead of a division by zero. Nothing is kept between calls; SmoothDamp's
 * velocity belongs to the caller.
 */
#include "platform/math/math.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace sky::math {

Quat AngleAxis(float degrees, Vec3 axis) {
  float len = glm::length(axis);
  if (len < 1e-12f) return Identity();
  return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat Euler(Vec3 d) {
  // z first, then x, then y: q = qy * qx * qz (rightmost applies first).
  Quat qx = glm::angleAxis(d.x * kDeg2Rad, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(d.y * kDeg2Rad, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(d.z * kDeg2Rad, Vec3(0, 0, 1));
  return qy * qx * qz;
}

float Wrap360(float a) {
  float r = std::fmod(a, 360.0f);
  // fmod keeps the sign of its input: -30 stays -30 here and becomes 330.
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;  // fmod of tiny negatives can round up to 360
  return r;
}

float Wrap180(float a) {
  float r = Wrap360(a);
  return r > 180.0f ? r - 360.0f : r;
}

// From 350 to 10 the raw difference is -340, which wraps to +20.
float DeltaAngle(float a, float b) { return Wrap180(b - a); }

Vec3 ToEuler(Quat q) {
  q = glm::normalize(q);
  // Rotation matrix R = Ry * Rx * Rz; GLM matrices are column-major: m[col][row].
  glm::mat3 m = glm::mat3_cast(q);
  auto R = [&](int row, int col) { return m[col][row]; };
  float sx = -R(1, 2);
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x, y, z;
  // Within about 0.26 degrees of vertical, cos(x) nearly vanishes and these atan2 arguments with
  // it, so yaw and roll can't be separated.
  if (std::fabs(sx) < 0.99999f) {
    x = std::asin(sx);
    y = std::atan2(R(0, 2), R(2, 2));
    z = std::atan2(R(1, 0), R(1, 1));
  } else {
    // Gimbal lock: pitch is +-90; fold roll into yaw.
    x = sx > 0 ? kPi / 2 : -kPi / 2;
    z = 0;
    y = std::atan2(-R(2, 0), R(0, 0));
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  float fl = glm::length(forward);
  if (fl < 1e-9f) return Identity();
  Vec3 f = forward / fl;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Looking straight along up: any perpendicular right will do.
    Vec3 alt = std::fabs(f.z) < 0.9f ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
    r = glm::cross(alt, f);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = Normalize(from), b = Normalize(to);
  if (glm::length(a) < 1e-9f || glm::length(b) < 1e-9f) return Identity();
  return glm::rotation(a, b);
}

float Angle(Quat a, Quat b) {
  // q and -q are the same rotation, hence the absolute value; the cap keeps rounding from pushing
  // acos into NaN.
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  d = std::min(d, 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

float Angle(Vec3 a, Vec3 b) {
  float den = glm::length(a) * glm::length(b);
  if (den < 1e-12f) return 0;
  return std::acos(std::clamp(glm::dot(a, b) / den, -1.0f, 1.0f)) * kRad2Deg;
}

Quat Slerp(Quat a, Quat b, float t) { return glm::slerp(a, b, Clamp01(t)); }

Quat Lerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  // Flipping b's sign keeps its rotation but takes the shorter arc.
  if (glm::dot(a, b) < 0) b = -b;
  return glm::normalize(Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                             a.z + (b.z - a.z) * t));
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle < 1e-6f) return to;
  // With 90 degrees to go and maxDegrees 30, t is 1/3; the cap at 1 stops it passing the target.
  return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float MoveTowards(float c, float t, float d) {
  if (std::fabs(t - c) <= d) return t;
  return c + (t > c ? d : -d);
}

Vec3 MoveTowards(Vec3 c, Vec3 t, float d) {
  Vec3 delta = t - c;
  float len = glm::length(delta);
  if (len <= d || len < 1e-12f) return t;
  return c + delta / len * d;
}

// The result isn't wrapped: halfway from 350 to 10 is 360, not 0.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  // Approximates exp(-x) and stays within (0, 1] for dt >= 0, so a long frame can't blow the
  // spring up.
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  // Speed is limited by capping the distance the spring sees; tgt below is the nearer goal that
  // results.
  float maxChange = maxSpeed * smoothTime;
  change = std::clamp(change, -maxChange, maxChange);
  float tgt = current - change;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = tgt + (change + temp) * e;
  // Compared with the real target, not tgt: once the step reaches or passes it, snap there and
  // zero the velocity.
  if ((target - current > 0.0f) == (out > target)) {
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed) {
  Vec3 out;
  for (int i = 0; i < 3; ++i) out[i] = SmoothDamp(current[i], target[i], velocity[i], smoothTime, dt, maxSpeed);
  return out;
}

Vec3 Normalize(Vec3 v) {
  float l = glm::length(v);
  return l < 1e-12f ? Vec3(0) : v / l;
}

Vec3 ProjectOnPlane(Vec3 v, Vec3 n) {
  float nn = glm::dot(n, n);
  if (nn < 1e-12f) return v;
  // Dividing by n's squared length lets callers pass a normal of any length.
  return v - n * (glm::dot(v, n) / nn);
}

Mat4 TRS(Vec3 p, Quat r, Vec3 s) {
  Mat4 m = glm::mat4_cast(r);
  // Scaling the rotation's columns equals R * S, so scale acts first, then rotation, then
  // translation.
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = Vec4(p, 1);
  return m;
}

}  // namespace sky::math
