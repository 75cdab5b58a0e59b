/*
 * Checks an address, records it and hands it to the opener; every failure returns false, and a
 * refused address is counted but not recorded.
 */
#include "platform/services/store_page.h"

#include "platform/core/log.h"
#include "platform/services/web_address.h"

namespace hd {

bool StorePage::Open(std::string_view url) {
  if (std::string problem = WebAddressProblem(url); !problem.empty()) {
    ++refused_;
    LogWarning("store page: refused to open \"" + PrintableAddress(url) + "\": " + problem);
    return false;
  }
  const std::string address(url);
  // Recorded before the opener is tried, so a failed opening is still listed.
  opened_.push_back(address);
  if (!opener_) return false;
  if (std::string error = opener_(address); !error.empty()) {
    LogWarning("store page: cannot open \"" + address + "\": " + error);
    return false;
  }
  return true;
}

}  // namespace hd
