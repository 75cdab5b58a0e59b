/*
 * Routes a message either to the function held in one process-wide slot or, while that slot is
 * empty, to stderr with a prefix chosen by level.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <utility>

namespace hd {
namespace {
LogSink& Sink() {
  static LogSink sink;
  return sink;
}
}  // namespace

void Log(LogLevel level, std::string_view message) {
  if (auto& s = Sink()) {
    s(level, message);
    return;
  }
  const char* prefix = level == LogLevel::Error     ? "error: "
                       : level == LogLevel::Warning ? "warning: "
                                                    : "";
  // The view need not be zero-terminated, so its length bounds the print.
  std::fprintf(stderr, "horndash: %s%.*s\n", prefix, static_cast<int>(message.size()),
               message.data());
}

LogSink SetLogSink(LogSink sink) {
  return std::exchange(Sink(), std::move(sink));
}

}  // namespace hd
