#pragma once
// The state the game's behaviours share: profile keys and composed key families, object tags,
// object names, animation parameter names and sound names. Every literal the game compares
// or stores lives here, so the behaviours meet on exactly the same strings.
#include <cstdint>
#include <string>

namespace hd::game {

namespace key {
// Plain profile keys.
inline constexpr const char* Level = "Level";
inline constexpr const char* LevelText = "LevelText";
inline constexpr const char* Cash = "Cash";
inline constexpr const char* BullImg = "bull_img";
inline constexpr const char* Color = "_color";
inline constexpr const char* Sound = "Sound";
inline constexpr const char* Vibrate = "Vibrate";
inline constexpr const char* FogColor = "_Fogcolor";
inline constexpr const char* Rate = "rate";
inline constexpr const char* Power = "power";            // float
inline constexpr const char* TotalPower = "Totalpower";  // float
inline constexpr const char* Item = "Item";
inline constexpr const char* Coin = "Coin";
inline constexpr const char* Black = "Black";

// Composed keys: prefix, plain decimal index, suffix. The two item families differ only in
// the case of their first letter and are distinct keys.
std::string SkinPurchased(std::int32_t i);   // "IsItem" i "Purchased"
std::string CachePurchased(std::int32_t i);  // "isItem" i "Purchased"
std::string CacheUnlocked(std::int32_t n);   // "isBlack" n "Off"
}  // namespace key

namespace tag {
inline constexpr const char* Player = "Player";
inline constexpr const char* Drink = "drink";
inline constexpr const char* DrinkPack = "drinkpack";
inline constexpr const char* Cash = "Cash";
inline constexpr const char* Finish = "Finish";
inline constexpr const char* BoxFinish = "box_finish";
inline constexpr const char* LeftRight = "leftright";
}  // namespace tag

namespace name {
inline constexpr const char* MidPoint = "MidPoint";
inline constexpr const char* MainCamera = "MainCamera";
}  // namespace name

namespace anim {
// The bull's controller.
inline constexpr const char* Run = "Run";
inline constexpr const char* Idle = "Idle";
inline constexpr const char* IdleOnlast = "IdleOnlast";
inline constexpr const char* Fight = "fight";
inline constexpr const char* RunAttack = "RunAttack";
inline constexpr const char* Hit = "Hit";        // trigger
inline constexpr const char* Walk = "Walk";      // trigger
inline constexpr const char* Death2 = "Death2";  // trigger
// The fighter's and the enemies' controllers.
inline constexpr const char* FighterRun = "run";
inline constexpr const char* Push = "push";
inline constexpr const char* FighterIdle = "idle";
inline constexpr const char* EnemyIdle = "Idle";
inline constexpr const char* EnemyWalk = "walk";
}  // namespace anim

namespace sound {
inline constexpr const char* Bg = "bg";
inline constexpr const char* Btn = "btn";
inline constexpr const char* Run = "run";
inline constexpr const char* Crowd = "crowd";
inline constexpr const char* Death = "death";
inline constexpr const char* Win = "win";
inline constexpr const char* BigHit = "bighit";
inline constexpr const char* CoinAd = "coinad";
inline constexpr const char* BarFill = "barfill";
inline constexpr const char* BullUnlock = "bullunlock";
inline constexpr const char* Wood = "wood";
inline constexpr const char* Box = "box";
inline constexpr const char* Cash = "cash";
inline constexpr const char* Can = "can";
inline constexpr const char* All[] = {Bg,     Btn,     Run,        Crowd, Death, Win,  BigHit,
                                      CoinAd, BarFill, BullUnlock, Wood,  Box,   Cash, Can};
}  // namespace sound

}  // namespace hd::game
