#include "platform/profile/profile_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/profile/sqlite_util.h"

namespace hd {

ProfileLock::Result ProfileLock::Acquire(const std::filesystem::path& profile_path) {
  std::filesystem::path file = profile_path;
  file += ".lock";
  // The lock file is never removed: removing it would let a third game lock a fresh file
  // while the second still waits on the old one.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  // A folder we may not write holds a profile we cannot write either: nothing to guard, and
  // opening the profile says why it cannot be played.
  if (fd < 0 && (errno == EACCES || errno == EROFS)) return {nullptr, {}};
  if (fd < 0) {
    return {nullptr, "cannot lock profile " + sqlite_util::Quoted(profile_path) + ": cannot open " +
                         sqlite_util::Quoted(file) + ": " + std::system_category().message(errno)};
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      return {nullptr, "profile " + sqlite_util::Quoted(profile_path) +
                           " is in use by another running game; close it first"};
    }
    return {nullptr, "cannot lock profile " + sqlite_util::Quoted(profile_path) + ": " +
                         std::system_category().message(err)};
  }
  return {std::unique_ptr<ProfileLock>(new ProfileLock(fd)), {}};
}

bool ProfileLock::HeldElsewhere(const std::filesystem::path& profile_path) {
  std::filesystem::path file = profile_path;
  file += ".lock";
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  int rc;
  do {
    rc = ::flock(fd, LOCK_SH | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  const bool held = rc != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // drops the shared lock at once
  return held;
}

ProfileLock::~ProfileLock() {
  ::close(fd_);
}

}  // namespace hd
