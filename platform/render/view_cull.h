#pragma once
// Internal to the renderer: what can be left undrawn because nobody could see it, and the
// flattening that lays a mesh's shadow on the ground.
#include <array>
#include <glm/glm.hpp>
#include <limits>

#include "platform/core/bounds.h"
#include "platform/render/primitive.h"

namespace hd {

constexpr float kNoCull = std::numeric_limits<float>::infinity();

// The distance past which everything is drawn in the fog colour only. When that colour is
// also the background, such surfaces cannot be told from empty sky and need not be drawn;
// kNoCull when the fog is off, reaches nothing, or differs from the background.
float FogCullDistance(bool fog_on, float fog_start, float fog_end, const glm::vec4& fog_color,
                      const glm::vec4& background);

// Distance from p to the nearest point of the box (0 inside).
float NearestDistance(const Bounds& box, const glm::vec3& p);

// The world box of a unit primitive under a model matrix.
Bounds PrimitiveBounds(Primitive mesh, const glm::mat4& model);

// The detail level to draw a primitive with (see BuildPrimitive): the coarse one once the
// copy spans so few pixels that its fewer segments lie within a pixel of the full ones.
// pixels_per_unit is the screen size of one unit at distance 1. Flat-shaded copies show
// their facets, so they keep them down to a few pixels.
int DetailLevel(Primitive mesh, const Bounds& box, const glm::vec3& eye, float pixels_per_unit,
                bool flat_shaded = false);

// The view planes of a view-projection matrix, normals inward (see Camera::ViewPlanes).
std::array<glm::vec4, 6> PlanesOf(const glm::mat4& view_proj);

// Projects points along the light onto the plane y = ground (light_dir.y must be negative).
glm::mat4 GroundFlatten(const glm::vec3& light_dir, float ground);

// The ground box a box's shadow covers under `flatten`.
Bounds ShadowBounds(const Bounds& caster, const glm::mat4& flatten);

}  // namespace hd
