#pragma once
// What the game tells analytics: one initialisation per process and progression events
// (a level started, completed or failed, named by two strings such as "World0", "Level1").
#include <optional>
#include <string_view>

namespace hd {

enum class ProgressionStatus { kStart, kComplete, kFail };

// "start", "complete", "fail".
std::string_view ProgressionStatusName(ProgressionStatus status);
std::optional<ProgressionStatus> ProgressionStatusFromName(std::string_view name);

class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;
  virtual void Initialize() = 0;
  virtual void RecordProgression(ProgressionStatus status, std::string_view first_name,
                                 std::string_view second_name) = 0;
  // Retries writes that failed earlier; the hub calls it at the end of every frame.
  virtual void Flush() {}
};

}  // namespace hd
