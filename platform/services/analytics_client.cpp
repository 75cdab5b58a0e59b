/*
 * Turns a progression status into its lower-case word and back; the way back tries each status
 * through the forward mapping, so the spellings live in one place and an unknown word gives
 * nullopt.
 */
#include "platform/services/analytics_client.h"

namespace hd {

std::string_view ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::kStart:
      return "start";
    case ProgressionStatus::kComplete:
      return "complete";
    case ProgressionStatus::kFail:
      return "fail";
  }
  return "start";
}

std::optional<ProgressionStatus> ProgressionStatusFromName(std::string_view name) {
  for (ProgressionStatus s :
       {ProgressionStatus::kStart, ProgressionStatus::kComplete, ProgressionStatus::kFail}) {
    if (ProgressionStatusName(s) == name) return s;
  }
  return std::nullopt;
}

}  // namespace hd
