// Getting the view-volume planes from a camera of the user's own type: either a member
// `FrustumPlanes()` or a free `FrustumPlanes(cam)` found by argument-dependent lookup,
// returning a contiguous range of Plane (for example std::array<Plane, 6>).
#pragma once

#include <concepts>
#include <ranges>
#include <span>

#include "octree/geometry.h"

namespace hd::octree {

template <typename R>
concept PlaneRange =
    std::ranges::contiguous_range<R> && std::same_as<std::ranges::range_value_t<R>, Plane>;

template <typename C>
concept HasMemberFrustumPlanes = requires(const C& cam) {
  { cam.FrustumPlanes() } -> PlaneRange;
};

template <typename C>
concept HasFreeFrustumPlanes = requires(const C& cam) {
  { FrustumPlanes(cam) } -> PlaneRange;
};

template <typename C>
concept FrustumSource = HasMemberFrustumPlanes<C> || HasFreeFrustumPlanes<C>;

template <FrustumSource C>
decltype(auto) PlanesOf(const C& cam) {
  if constexpr (HasMemberFrustumPlanes<C>) {
    return cam.FrustumPlanes();
  } else {
    return FrustumPlanes(cam);
  }
}

}  // namespace hd::octree
