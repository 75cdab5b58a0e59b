/*
 * Generates the vertices, normals and triangle indices of the unit shapes. Box and Plane are made
 * of separate quads, while the round shapes are profiles turned around y by Lathe, with Cylinder
 * and Cone joining several such pieces. Build picks the shape and measures its local box; the two
 * public builders differ only in the segment and ring counts they pass to it. Winding is
 * counter-clockwise from outside throughout, and it follows from the order of a quad's corners or
 * a profile's points.
 */
#include "platform/render/primitive.h"

#include <algorithm>
#include <cmath>

namespace hd {

namespace {
constexpr float kPi = 3.14159265f;
// Segments around and rings pole to pole, by detail level.
constexpr int kSegments[kDetailLevels] = {24, 12};
// Ring counts have to be even, here and for shadows, because Sphere takes ring rings / 2 as the
// equator.
constexpr int kRings[kDetailLevels] = {12, 6};
// A flattened shadow shows only its outline, in one translucent colour: the round outline
// of the coarse level, with fewer rings between the poles.
constexpr int kShadowSegments = 12;
constexpr int kShadowRings = 4;

// Corners go counter-clockwise as seen from the side n points to. Each quad has its own four
// vertices, so neighbouring faces share no normals and edges stay hard.
void Quad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  for (const auto& p : {a, b, c, d}) {
    m.positions.push_back(p);
    m.normals.push_back(n);
  }
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

MeshData Box() {
  MeshData m;
  const float h = 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2) {
      glm::vec3 n(0.0f);
      n[axis] = static_cast<float>(sign);
      glm::vec3 u(0.0f), v(0.0f);
      u[(axis + 1) % 3] = 1.0f;
      v[(axis + 2) % 3] = 1.0f;
      // u cross v points along the positive axis (y cross z is x), so the negative side swaps them
      // to keep its corners counter-clockwise from outside.
      if (sign < 0) std::swap(u, v);
      const glm::vec3 c = n * h;
      Quad(m, c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h, n);
    }
  }
  return m;
}

// A surface of revolution around y from a profile of (radius, y, normal radius, normal y).
MeshData Lathe(const std::vector<glm::vec4>& profile, int segments) {
  MeshData m;
  const int rings = static_cast<int>(profile.size());
  for (int r = 0; r < rings; ++r) {
    // The last column repeats the first at a full turn, so the quads need no wrap-around; 24
    // segments make rows of 25 vertices.
    for (int s = 0; s <= segments; ++s) {
      const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const float ca = std::cos(a), sa = std::sin(a);
      const glm::vec4 p = profile[static_cast<std::size_t>(r)];
      m.positions.emplace_back(p.x * sa, p.y, p.x * ca);
      // The tiny offset keeps a zero normal from being divided by its zero length.
      m.normals.push_back(glm::normalize(glm::vec3(p.z * sa, p.w, p.z * ca) + glm::vec3(1e-9f)));
    }
  }
  const int row = segments + 1;
  for (int r = 0; r + 1 < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      // Corners of one quad: i0 and i1 on the lower ring, i2 and i3 above them. With rows of 25,
      // ring 1 column 2 is vertex 27. Where a ring has radius 0, one of the two triangles has no
      // area.
      const auto i0 = static_cast<std::uint32_t>(r * row + s);
      const auto i1 = i0 + 1;
      const auto i2 = static_cast<std::uint32_t>(i0 + row);
      const auto i3 = i2 + 1;
      // Profiles run from the bottom up, so this winding faces outward.
      m.indices.insert(m.indices.end(), {i0, i1, i3, i0, i3, i2});
    }
  }
  return m;
}

// Makes both the sphere and the capsule. The profile runs from the south pole to the north; with a
// half_body above 0 the lower half moves down by it and the upper half up, and the equator ring is
// doubled to form the straight wall between them. Radius and half_body of 0.5 put the poles at -1
// and 1.
MeshData Sphere(float radius, float half_body, int segments, int rings) {
  std::vector<glm::vec4> prof;
  for (int r = 0; r <= rings; ++r) {
    const float t = -kPi * 0.5f + kPi * static_cast<float>(r) / static_cast<float>(rings);
    const float y = std::sin(t) * radius, x = std::cos(t) * radius;
    const float offset = r < rings / 2 ? -half_body : (r > rings / 2 ? half_body : 0.0f);
    if (r == rings / 2 && half_body > 0.0f) {
      prof.emplace_back(x, -half_body, std::cos(t), 0.0f);
      prof.emplace_back(x, half_body, std::cos(t), 0.0f);
    } else {
      prof.emplace_back(x, y + offset, std::cos(t), std::sin(t));
    }
  }
  return Lathe(prof, segments);
}

MeshData Cylinder(int n) {
  // Caps and wall are turned separately so that the rim has vertices with both normals and stays a
  // hard edge. The bottom's profile runs outward from the centre and the top's inward; reversing
  // either would turn its triangles to face inside.
  MeshData bottom = Lathe({{0.0f, -1.0f, 0.0f, -1.0f}, {0.5f, -1.0f, 0.0f, -1.0f}}, n);
  MeshData side = Lathe({{0.5f, -1.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 1.0f, 0.0f}}, n);
  MeshData top = Lathe({{0.5f, 1.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}}, n);
  MeshData m;
  for (MeshData* part : {&bottom, &side, &top}) {
    // Each part's indices start at 0 and are shifted by the vertices already present: with 24
    // segments the bottom has 50, so the side's index 0 becomes 50.
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    m.positions.insert(m.positions.end(), part->positions.begin(), part->positions.end());
    m.normals.insert(m.normals.end(), part->normals.begin(), part->normals.end());
    for (auto i : part->indices) m.indices.push_back(base + i);
  }
  return m;
}

MeshData Cone(int n) {
  // The side falls 1 while its radius grows 0.5, so the normal perpendicular to it is (1, 0.5)
  // normalised, about (0.894, 0.447).
  const float slope = std::atan2(0.5f, 1.0f);  // side normal tilt
  MeshData bottom = Lathe({{0.0f, -0.5f, 0.0f, -1.0f}, {0.5f, -0.5f, 0.0f, -1.0f}}, n);
  // The tip is a full ring of coincident vertices, each with its own segment's normal, as a single
  // shared vertex could not shade all sides.
  MeshData side = Lathe({{0.5f, -0.5f, std::cos(slope), std::sin(slope)},
                         {0.0f, 0.5f, std::cos(slope), std::sin(slope)}},
                        n);
  MeshData m;
  for (MeshData* part : {&bottom, &side}) {
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    m.positions.insert(m.positions.end(), part->positions.begin(), part->positions.end());
    m.normals.insert(m.normals.end(), part->normals.begin(), part->normals.end());
    for (auto i : part->indices) m.indices.push_back(base + i);
  }
  return m;
}

MeshData Plane() {
  MeshData m;
  Quad(m, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}, {0, 1, 0});
  return m;
}
}  // namespace

std::optional<Primitive> PrimitiveFromName(std::string_view name) {
  // Matching is exact, case included. A new shape has to be added to this list as well as to
  // PrimitiveName, or its name will not be found.
  for (Primitive p : {Primitive::Box, Primitive::Sphere, Primitive::Capsule, Primitive::Cylinder,
                      Primitive::Cone, Primitive::Plane}) {
    if (name == PrimitiveName(p)) return p;
  }
  return std::nullopt;
}

const char* PrimitiveName(Primitive p) {
  switch (p) {
    case Primitive::Box:
      return "box";
    case Primitive::Sphere:
      return "sphere";
    case Primitive::Capsule:
      return "capsule";
    case Primitive::Cylinder:
      return "cylinder";
    case Primitive::Cone:
      return "cone";
    case Primitive::Plane:
      return "plane";
  }
  // Reached only by a value outside the enum.
  return "box";
}

namespace {
MeshData Build(Primitive p, int segments, int rings) {
  MeshData m;
  switch (p) {
    case Primitive::Box:
      m = Box();
      break;
    case Primitive::Sphere:
      m = Sphere(0.5f, 0.0f, segments, rings);
      break;
    case Primitive::Capsule:
      m = Sphere(0.5f, 0.5f, segments, rings);
      break;
    case Primitive::Cylinder:
      m = Cylinder(segments);
      break;
    case Primitive::Cone:
      m = Cone(segments);
      break;
    case Primitive::Plane:
      m = Plane();
      break;
  }
  // Starts inside out, beyond the extent of these shapes, so that the first vertex sets both
  // corners.
  m.min = glm::vec3(1e9f);
  m.max = glm::vec3(-1e9f);
  for (const auto& v : m.positions) {
    m.min = glm::min(m.min, v);
    m.max = glm::max(m.max, v);
  }
  return m;
}
}  // namespace

MeshData BuildPrimitive(Primitive p, int detail) {
  // Levels outside the range use the nearest one: 5 becomes 1, and -1 becomes 0.
  detail = std::clamp(detail, 0, kDetailLevels - 1);
  return Build(p, kSegments[detail], kRings[detail]);
}

MeshData BuildShadowPrimitive(Primitive p) {
  // A sphere takes 12 x 4 x 2 = 96 triangles here against 576 at full detail.
  return Build(p, kShadowSegments, kShadowRings);
}

}  // namespace hd
