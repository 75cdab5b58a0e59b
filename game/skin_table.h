#pragma once
// The one list of the bull's looks. An entry's index is what the profile stores ("Item", the
// slot numbers of the bought keys), so both shops' slot n and the bull's dressing read entry n:
// the colour a tile shows is the material the bull then wears.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/render/material.h"

namespace hd::game {

struct Skin {
  static constexpr std::int32_t kNotForCash = -1;

  std::string name;
  Ref<Material> material;
  // Its price in "Cash" in the bulls shop, or kNotForCash: only the coin shop's random unlock
  // hands it out (that shop sells every entry at one price).
  std::int32_t cashPrice = kNotForCash;

  static void Describe(TypeBuilder<Skin>& t);
};

class SkinTable : public Behaviour {
 public:
  static inline Ref<SkinTable> inst;

  std::vector<Skin> skins;

  static void Describe(TypeBuilder<SkinTable>& t);
  void OnCreate() override;

  // Entry i, or null outside the table.
  const Skin* At(std::int32_t i) const;
  // The material of entry i, or null outside the table or without one.
  Material* MaterialOf(std::int32_t i) const;
  // The colour a tile of entry i shows: its material's; false when there is none.
  bool ColourOf(std::int32_t i, glm::vec4& out) const;
};

}  // namespace hd::game
