// Vector maths for the engine and the game.
//
// World axes: x right, y up, z forward. Angles are degrees unless a name says
// otherwise. Euler angles turn about z first, then x, then y, and read back in
// [0, 360). The types are GLM's; the helpers are the few game-flavoured ones
// (smoothing, move-towards, look rotation) that every gameplay script wants.
#pragma once

#include "platform/math/vec.h"  // first: it sets GLM's options

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace sky {
namespace math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;
constexpr float kMsToKmh = 3.6f;  // metres per second to km/h

// No NaN or infinity in any component: what setters accept.
inline bool IsFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

inline Vec3 Forward() { return {0, 0, 1}; }
inline Vec3 Up() { return {0, 1, 0}; }
inline Vec3 Right() { return {1, 0, 0}; }

inline Quat Identity() { return Quat(1, 0, 0, 0); }

// Rotation of `degrees` about `axis` (need not be unit length).
Quat AngleAxis(float degrees, Vec3 axis);

// Euler angles (degrees) to a rotation: z first, then x, then y.
Quat Euler(Vec3 degrees);
inline Quat Euler(float x, float y, float z) { return Euler(Vec3(x, y, z)); }

// The Euler angles of a rotation, each in [0, 360).
Vec3 ToEuler(Quat q);

// Wraps an angle into [0, 360).
float Wrap360(float degrees);
// Wraps an angle into (-180, 180].
float Wrap180(float degrees);
// Shortest signed difference from a to b in degrees.
float DeltaAngle(float a, float b);

// Rotation whose forward (z) looks along `forward` with `up` as close to up as possible.
Quat LookRotation(Vec3 forward, Vec3 up = Up());
// Rotation that turns `from` into `to`.
Quat FromToRotation(Vec3 from, Vec3 to);
// Angle in degrees between two rotations.
float Angle(Quat a, Quat b);
// Angle in degrees between two vectors.
float Angle(Vec3 a, Vec3 b);
Quat RotateTowards(Quat from, Quat to, float maxDegrees);
Quat Slerp(Quat a, Quat b, float t);
Quat Lerp(Quat a, Quat b, float t);

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
float LerpAngle(float a, float b, float t);

// Critically damped spring towards target; velocity is carried between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed = INFINITY);
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed = INFINITY);

inline float Length(Vec3 v) { return glm::length(v); }
inline float Distance(Vec3 a, Vec3 b) { return glm::length(a - b); }
inline float Dot(Vec3 a, Vec3 b) { return glm::dot(a, b); }
inline Vec3 Cross(Vec3 a, Vec3 b) { return glm::cross(a, b); }
Vec3 Normalize(Vec3 v);  // zero stays zero
Vec3 ProjectOnPlane(Vec3 v, Vec3 normal);

// Rigid transform helpers.
Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);

}  // namespace math
}  // namespace sky
