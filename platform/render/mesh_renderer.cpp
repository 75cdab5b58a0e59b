/*
 * Reads a mesh renderer's fields from scene data and derives its world box from the current
 * transform at each call.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/core/game_object.h"
#include "platform/render/view_cull.h"
#include "platform/core/transform.h"

namespace hd {

template <>
struct FieldCodec<Primitive> {
  static void Read(const nlohmann::json& v, Primitive& out, LoadContext& ctx,
                   const std::string& p) {
    // A value that is not a string takes the same path as an unknown name. The dereference below
    // relies on Expected not returning.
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

Bounds MeshRenderer::bounds() const {
  return PrimitiveBounds(mesh, transform().LocalToWorld());
}

}  // namespace hd
