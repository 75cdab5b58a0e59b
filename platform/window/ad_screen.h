#pragma once
// The windowed game's advert screen: a full-screen house advert built from interface widgets
// on a canvas above everything else, kept across scene loads. Its close button appears
// close_after_seconds (engine time) after it opens; until then the cover swallows every touch.
#include "platform/core/object.h"
#include "platform/services/ads.h"

namespace hd {

class Engine;
class GameObject;

class AdScreen : public AdPresenter {
 public:
  // engine must outlive the screen.
  explicit AdScreen(Engine& engine);
  ~AdScreen() override;

  void Open(const HouseAd& ad) override;
  bool IsOpen() const override;
  void Close() override;

  // The canvas while an advert is open (tests press its close button).
  GameObject* root() const { return root_.Get(); }

 private:
  Engine& engine_;
  Ref<GameObject> root_;
};

// Makes the advert screen's own behaviour known to the scene loader. Safe to call again.
void RegisterAdScreenTypes();

}  // namespace hd
