#pragma once
// One game per profile: an exclusive lock on "<profile>.lock", held while the profile is open.
// The kernel drops it when the process ends in any way, so a killed game leaves no stale lock.
#include <filesystem>
#include <memory>
#include <string>

namespace hd {

class ProfileLock {
 public:
  struct Result {
    std::unique_ptr<ProfileLock> lock;  // null on failure, or when the folder is read-only
    std::string error;
  };
  // Never waits: a profile held by another game is refused at once.
  static Result Acquire(const std::filesystem::path& profile_path);
  // A running game holds the profile; never creates the lock file.
  static bool HeldElsewhere(const std::filesystem::path& profile_path);
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

 private:
  explicit ProfileLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace hd
