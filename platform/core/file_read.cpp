#include "platform/core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace hd {
namespace {

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

FileRead Fail(FileRead::Status status, std::string reason) {
  FileRead r;
  r.status = status;
  r.reason = std::move(reason);
  return r;
}

std::string SystemReason(int err) {
  return std::system_category().message(err);
}

}  // namespace

std::string LargerThan(std::size_t max_bytes) {
  if (max_bytes % kMiB == 0) return "larger than " + std::to_string(max_bytes / kMiB) + " MB";
  return "larger than " + std::to_string(max_bytes) + " bytes";
}

FileRead ReadWholeFile(const std::filesystem::path& path, std::size_t max_bytes) {
  Descriptor d;
  // Non-blocking, so opening a FIFO with no writer returns at once instead of waiting.
  d.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (d.fd < 0) return Fail(FileRead::Status::kCannotOpen, SystemReason(errno));
  struct stat st {};
  // Checked on the open descriptor: the name cannot be swapped between check and read.
  if (::fstat(d.fd, &st) != 0) return Fail(FileRead::Status::kReadError, SystemReason(errno));
  if (!S_ISREG(st.st_mode)) return Fail(FileRead::Status::kNotRegular, "not a regular file");
  if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) > max_bytes) {
    return Fail(FileRead::Status::kTooLarge, LargerThan(max_bytes));
  }
  if (const int flags = ::fcntl(d.fd, F_GETFL); flags >= 0) {
    ::fcntl(d.fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  FileRead r;
  r.text.resize(static_cast<std::size_t>(st.st_size));
  std::size_t used = 0;
  // One byte past the cap tells a file that grew since fstat from one that fits exactly.
  char extra = 0;
  for (;;) {
    char* into = used < r.text.size() ? r.text.data() + used : &extra;
    const std::size_t room = used < r.text.size() ? r.text.size() - used : 1;
    const ssize_t n = ::read(d.fd, into, room);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(FileRead::Status::kReadError, SystemReason(errno));
    if (n == 0) break;
    if (into == &extra) {
      if (used >= max_bytes) return Fail(FileRead::Status::kTooLarge, LargerThan(max_bytes));
      r.text.resize(std::min(max_bytes, r.text.size() * 2 + 4096));
      r.text[used] = extra;
    }
    used += static_cast<std::size_t>(n);
  }
  r.text.resize(used);
  r.status = FileRead::Status::kOk;
  return r;
}

}  // namespace hd
