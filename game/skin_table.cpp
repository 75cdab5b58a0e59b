/*
 * Lookups build on each other: At holds the range check, MaterialOf adds the case of an unset
 * material, and ColourOf reads the colour from that.
 */
#include "game/skin_table.h"

namespace hd::game {

void Skin::Describe(TypeBuilder<Skin>& t) {
  t.Field("name", &Skin::name)
      .Field("material", &Skin::material)
      .Field("cashPrice", &Skin::cashPrice);
}

void SkinTable::Describe(TypeBuilder<SkinTable>& t) {
  t.Field("skins", &SkinTable::skins);
}

void SkinTable::OnCreate() {
  if (!inst) inst = this;
}

const Skin* SkinTable::At(std::int32_t i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= skins.size()) return nullptr;
  return &skins[static_cast<std::size_t>(i)];
}

Material* SkinTable::MaterialOf(std::int32_t i) const {
  const Skin* s = At(i);
  return s ? s->material.Get() : nullptr;
}

// On false, out is left untouched; Shop passes an uninitialised colour and so must test the
// result.
bool SkinTable::ColourOf(std::int32_t i, glm::vec4& out) const {
  const Material* m = MaterialOf(i);
  if (!m) return false;
  out = m->color();
  return true;
}

}  // namespace hd::game
