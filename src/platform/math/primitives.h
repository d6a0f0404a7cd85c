// Built-in shapes as mesh data: the primitives a scene can name on a mesh
// renderer ("cube", "sphere", ...) and the procedural vehicle parts.
//
// Sizes follow the usual engine conventions so that content written with them
// in mind looks right: a 1 m cube, a 10 m ground plane, a sphere of 1 m
// diameter, a cylinder and a capsule 2 m tall and 1 m across. Every shape is
// centred on its origin (the plane lies in y = 0) and wound so that
// cross(b - a, c - a) points outward.
#pragma once

#include <string>

#include "platform/math/mesh_data.h"

namespace sky::primitives {

MeshData Cube(Vec3 size = Vec3(1.0f));
// Square in the xz plane facing up, `subdivisions` cells per side.
MeshData Plane(float size = 10.0f, int subdivisions = 10);
MeshData Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
// Axis along y.
MeshData Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
// Axis along y; `height` includes the two end caps.
MeshData Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int rings = 8);
// A stylised car body about 4.2 m long (front towards +z), 1.8 m wide and
// 1.45 m tall, standing on y = 0 with its footprint centred on the origin.
MeshData CarBody();
// A wheel of 1 m diameter whose axle is the x axis, 0.35 m wide.
MeshData Wheel(float radius = 0.5f, float width = 0.35f, int segments = 24);

// The shared mesh of a primitive by its content name ("cube", "sphere",
// "plane", "cylinder", "capsule", "car_body", "wheel"); null for other names.
const MeshData* Find(const std::string& name);

}  // namespace sky::primitives
