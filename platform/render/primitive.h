#pragma once
// Primitive meshes built in code, unit sized and centred on the origin: box 1x1x1, sphere of
// diameter 1, capsule and cylinder 2 high with radius 0.5 along y, cone 1 high with base
// radius 0.5 (tip up), plane 1x1 in x-z facing up.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace hd {

enum class Primitive { Box, Sphere, Capsule, Cylinder, Cone, Plane };

std::optional<Primitive> PrimitiveFromName(std::string_view name);
const char* PrimitiveName(Primitive p);

struct MeshData {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<std::uint32_t> indices;  // triangles, counter-clockwise from outside
  glm::vec3 min{0.0f}, max{0.0f};      // local box
};

// Round shapes come in detail levels: 0 is the full mesh, higher levels have fewer segments
// for copies too small on screen to show the difference. Boxes and planes are the same at
// every level.
constexpr int kDetailLevels = 2;
MeshData BuildPrimitive(Primitive p, int detail = 0);
// The same shape with as few triangles as its shadow's outline needs (see view_cull.h).
MeshData BuildShadowPrimitive(Primitive p);

}  // namespace hd
