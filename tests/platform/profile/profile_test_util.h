#pragma once
// Helpers shared by the profile store tests: a scratch folder, a log capture, file bytes,
// raw SQLite access and a way to run code without write access.
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/profile/profile_store.h"

namespace hd::test {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "horndash-profile-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (made == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    // Give back write access first, or folders made read-only by a test stay behind.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, ec);
    }
    fs::permissions(path_, fs::perms::owner_all, ec);
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

struct LogLine {
  LogLevel level;
  std::string text;
};

class LogCapture {
 public:
  LogCapture() {
    previous_ = SetLogSink([this](LogLevel l, std::string_view m) {
      lines_.push_back({l, std::string(m)});
    });
  }
  ~LogCapture() { SetLogSink(std::move(previous_)); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<LogLine>& lines() const { return lines_; }
  int Count(LogLevel level) const {
    int n = 0;
    for (const auto& l : lines_) n += l.level == level;
    return n;
  }

 private:
  LogSink previous_;
  std::vector<LogLine> lines_;
};

inline std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A raw connection for setting up files the way other programs (or older versions) would.
class RawDb {
 public:
  explicit RawDb(const fs::path& p) {
    if (sqlite3_open(p.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open " << p;
  }
  ~RawDb() { sqlite3_close(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;
  // Returns the error text, empty on success.
  std::string Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return {};
    std::string text = error ? error : "?";
    sqlite3_free(error);
    return text;
  }
  long long Int(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    long long v = -1;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      v = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    return v;
  }

 private:
  sqlite3* db_ = nullptr;
};

inline std::unique_ptr<ProfileStore> OpenOrFail(const fs::path& p) {
  ProfileStore::OpenResult r = ProfileStore::Open(p);
  EXPECT_EQ(r.error, "");
  EXPECT_NE(r.store, nullptr);
  return std::move(r.store);
}

// Runs body where the calling user lacks write access to dir (mode 0555). As root, which
// ignores modes, body runs in a child that has dropped to the "nobody" user. body returns ""
// on success or what went wrong. Returns false (nothing run) when no such setting can be made.
inline bool RunWithoutWriteAccess(const fs::path& dir, const std::function<std::string()>& body,
                                  std::string* failure) {
  // Everything above dir must be passable for the other user.
  for (fs::path p = dir; p.has_relative_path() && p != p.root_path(); p = p.parent_path()) {
    if (p.filename().string().rfind("horndash-profile-", 0) == 0) {
      chmod(p.c_str(), 0755);
      break;
    }
  }
  chmod(dir.c_str(), 0555);
  if (geteuid() != 0) {
    if (access(dir.c_str(), W_OK) == 0) return false;  // a capability overrides the mode
    *failure = body();
    return true;
  }
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    if (setgid(65534) != 0 || setuid(65534) != 0 || access(dir.c_str(), W_OK) == 0) _exit(77);
    const std::string result = body();
    if (!result.empty() && write(pipe_fds[1], result.data(), result.size()) < 0) _exit(2);
    _exit(0);
  }
  close(pipe_fds[1]);
  std::string out;
  char buffer[512];
  ssize_t n;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return false;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += " (child ended abnormally)";
  *failure = out;
  return true;
}

}  // namespace hd::test
