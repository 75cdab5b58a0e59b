#pragma once
// Runs the horndash binary as a child process with a time limit, for the cases that must not
// hang or grow (a FIFO, /dev/zero) and those that need two processes (the profile lock).
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace hd::test {

struct GameRun {
  int status = -1;      // exit status; -1 when it had to be killed at the time limit
  std::string err;      // what it wrote to stderr
  std::string out;      // what it wrote to stdout
  long max_rss_kb = 0;  // its peak resident memory
};

// A child running the game; Wait() collects it.
class GameProcess {
 public:
  GameProcess(const std::vector<std::string>& args, const std::filesystem::path& scratch)
      : out_path_(scratch / ("out-" + std::to_string(counter_++))), err_path_(out_path_) {
    err_path_ += ".err";
    pid_ = fork();
    if (pid_ == 0) {
      const int out = ::open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(err, 2);
      std::vector<char*> argv;
      std::string bin = HORNDASH_BIN;
      argv.push_back(bin.data());
      std::vector<std::string> copy = args;
      for (std::string& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(bin.c_str(), argv.data());
      ::_exit(127);
    }
  }
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;
  // A test that fails before Wait() must not leave its game running.
  ~GameProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }
  GameRun Wait(double seconds) {
    GameRun r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    rusage usage{};
    for (;;) {
      const pid_t done = ::wait4(pid_, &status, WNOHANG, &usage);
      if (done == pid_) break;
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::wait4(pid_, &status, 0, &usage);
        status = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (status != -1) r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
    r.max_rss_kb = usage.ru_maxrss;
    r.out = Slurp(out_path_);
    r.err = Slurp(err_path_);
    return r;
  }

 private:
  static std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static inline int counter_ = 0;
  pid_t pid_ = -1;
  std::filesystem::path out_path_;
  std::filesystem::path err_path_;
};

inline GameRun RunGame(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                       double seconds = 20.0) {
  return GameProcess(args, scratch).Wait(seconds);
}

}  // namespace hd::test
