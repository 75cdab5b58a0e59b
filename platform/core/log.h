#pragma once
// The engine's log: one line per message on stderr, with a level. Tests can capture it.
#include <functional>
#include <string>
#include <string_view>

namespace hd {

enum class LogLevel { Info, Warning, Error };

void Log(LogLevel level, std::string_view message);
inline void LogInfo(std::string_view m) {
  Log(LogLevel::Info, m);
}
inline void LogWarning(std::string_view m) {
  Log(LogLevel::Warning, m);
}
inline void LogError(std::string_view m) {
  Log(LogLevel::Error, m);
}

// Replaces where log lines go (nullptr restores stderr); returns the previous sink.
using LogSink = std::function<void(LogLevel, std::string_view)>;
LogSink SetLogSink(LogSink sink);

}  // namespace hd
