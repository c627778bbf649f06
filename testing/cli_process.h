// For the tests: scrivlet-cli run as a separate process, as a user's shell
// runs it, so that a test can signal it, hold its output pipe, close its
// standard output or limit it, and then see how it ended.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testing/temp_dir.h"

// Checks `condition` every millisecond until it holds; false when `limit`
// passes first.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// How a CliProcess starts.
struct CliSetup {
  std::vector<std::string> environment;  // NAME=VALUE, added to this process's (or replacing its NAME)
  int standardOutput = -1;               // a descriptor to write to; -1: a file of its own
  int standardError = -1;                // the same for standard error
  bool closeStandardOutput = false;      // started with descriptor 1 closed (">&-")
  void (*inChild)() = nullptr;           // run in the new process just before the program
};

// How a CliProcess ended.
struct CliEnd {
  bool exited = false;  // by exit(): `status` holds the exit status
  int status = -1;
  int signal = 0;       // killed by this signal
  bool timedOut = false;
  std::string out, err;  // its standard output and error (unless given descriptors)
};

class CliProcess {
 public:
  // Starts `program` with `args`; its standard input is /dev/null and its
  // standard output and error go to files in `folder` unless `setup` says
  // otherwise.
  CliProcess(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
             const CliSetup& setup = {})
      : serial_(Serial()),
        out_(folder + "/stdout." + std::to_string(serial_)),
        err_(folder + "/stderr." + std::to_string(serial_)) {
    std::vector<std::string> argStrings = {program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = setup.environment;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const std::string& mine : setup.environment) {
        replaced = replaced || entry.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
      }
      if (!replaced) envStrings.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = setup.standardOutput >= 0 ? setup.standardOutput
                                              : ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = setup.standardError >= 0 ? setup.standardError
                                             : ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in, STDIN_FILENO);
      ::dup2(err, STDERR_FILENO);
      if (setup.closeStandardOutput) {
        ::close(STDOUT_FILENO);
      } else {
        ::dup2(out, STDOUT_FILENO);
      }
      if (setup.inChild != nullptr) setup.inChild();
      ::execve(program.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(in);
    if (setup.standardError < 0) ::close(err);
    if (setup.standardOutput < 0) ::close(out);
  }

  ~CliProcess() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  void Signal(int signal) const { ::kill(pid_, signal); }
  std::string Err() const { return ReadWholeFile(err_); }
  std::string Out() const { return ReadWholeFile(out_); }

  // Waits until it ends; after `limit` it is killed and the end says so.
  CliEnd Wait(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    CliEnd end;
    int raw = 0;
    const bool ended = WaitUntil([&] { return ::waitpid(pid_, &raw, WNOHANG) == pid_; }, limit);
    if (!ended) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &raw, 0);
      end.timedOut = true;
    }
    ended_ = true;
    end.exited = WIFEXITED(raw);
    end.status = end.exited ? WEXITSTATUS(raw) : -1;
    end.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    end.out = Out();
    end.err = Err();
    return end;
  }

 private:
  static int Serial() {
    static std::atomic<int> next{0};
    return next++;
  }

  int serial_;
  std::string out_, err_;
  pid_t pid_ = -1;
  bool ended_ = false;
};
