/*
 * Joins prefix, decimal index and suffix into profile keys: 3 gives "IsItem3Purchased",
 * "isItem3Purchased" and "isBlack3Off".
 */
#include "game/vocab.h"

namespace hd::game::key {

std::string SkinPurchased(std::int32_t i) {
  return "IsItem" + std::to_string(i) + "Purchased";
}
std::string CachePurchased(std::int32_t i) {
  return "isItem" + std::to_string(i) + "Purchased";
}
std::string CacheUnlocked(std::int32_t n) {
  return "isBlack" + std::to_string(n) + "Off";
}

}  // namespace hd::game::key
