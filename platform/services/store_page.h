#pragma once
// Opening the game's store page in the system browser. Only http and https addresses leave
// the game; they go to the backend's UrlOpener (on the desktop SDL_OpenURL, which starts the
// desktop's opener directly, never a shell).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hd {

// Hands a checked address to the system; returns "" on success or what went wrong.
using UrlOpener = std::function<std::string(const std::string& url)>;

class StorePage {
 public:
  explicit StorePage(UrlOpener opener) : opener_(std::move(opener)) {}

  // Refuses (with a warning naming the address and why) anything but an http or https
  // address; returns whether the address was handed on and accepted.
  bool Open(std::string_view url);
  void SetOpener(UrlOpener opener) { opener_ = std::move(opener); }

  // Addresses handed to the opener, in order, whether or not it managed to open them.
  const std::vector<std::string>& opened() const { return opened_; }
  int refused() const { return refused_; }

 private:
  UrlOpener opener_;
  std::vector<std::string> opened_;
  int refused_ = 0;
};

}  // namespace hd
