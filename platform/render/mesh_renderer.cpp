#include "platform/render/mesh_renderer.h"

#include "platform/game_object.h"
#include "platform/transform.h"

namespace hd {

template <>
struct FieldCodec<Primitive> {
  static void Read(const nlohmann::json& v, Primitive& out, LoadContext& ctx,
                   const std::string& p) {
    const auto shape = v.is_string() ? PrimitiveFromName(v.get<std::string>()) : std::nullopt;
    if (!shape) ctx.Expected(p, "a mesh name: box, sphere, capsule, cylinder, cone or plane", v);
    out = *shape;
  }
};

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
  t.Field("mesh", &MeshRenderer::mesh)
      .Field("material", &MeshRenderer::material)
      .Field("color", &MeshRenderer::color)
      .Field("castShadows", &MeshRenderer::castShadows);
}

AxisBox MeshRenderer::bounds() const {
  // Unit primitives: the local box is fixed per shape.
  glm::vec3 lo(-0.5f), hi(0.5f);
  if (mesh == Primitive::Capsule || mesh == Primitive::Cylinder) {
    lo.y = -1.0f;
    hi.y = 1.0f;
  } else if (mesh == Primitive::Plane) {
    lo.y = hi.y = 0.0f;
  }
  const glm::mat4 m = transform().LocalToWorld();
  glm::vec3 wlo(1e30f), whi(-1e30f);
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 c(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
    const glm::vec3 w = glm::vec3(m * glm::vec4(c, 1.0f));
    wlo = glm::min(wlo, w);
    whi = glm::max(whi, w);
  }
  return {(wlo + whi) * 0.5f, (whi - wlo) * 0.5f};
}

}  // namespace hd
