#pragma once
// Reading a whole file that comes from outside the program (assets, settings, scripts): opened
// once, refused unless it is a regular file, and read only up to a size that fits its kind,
// so a FIFO cannot hang the game and /dev/zero cannot fill its memory.
#include <cstddef>
#include <filesystem>
#include <string>

namespace hd {

inline constexpr std::size_t kMiB = std::size_t{1} << 20;
// Scenes, templates, sound recipes, settings and input scripts are small text files; the
// largest shipped one is far below this.
inline constexpr std::size_t kMaxJsonBytes = 4 * kMiB;
inline constexpr std::size_t kMaxScriptBytes = 4 * kMiB;

struct FileRead {
  enum class Status { kOk, kCannotOpen, kNotRegular, kTooLarge, kReadError };
  Status status = Status::kCannotOpen;
  std::string text;    // the whole file when kOk
  std::string reason;  // "not a regular file", "larger than 4 MB", or the system's reason
  bool ok() const { return status == Status::kOk; }
};

FileRead ReadWholeFile(const std::filesystem::path& path, std::size_t max_bytes);

// "larger than 4 MB" for 4 MiB.
std::string LargerThan(std::size_t max_bytes);

}  // namespace hd
