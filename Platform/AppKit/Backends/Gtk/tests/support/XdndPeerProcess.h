#pragma once
// The drag tests' other X client (XdndPeer, a plain GTK program), run for one
// test: started with its arguments, its output lines read as they come, and
// ended (its standard input closed, then SIGTERM) when the object goes.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace pf::gtktest {

class CXdndPeer {
 public:
  // `program` is the path of XdndPeer; false when it could not be started.
  bool Start(const std::string& program, const std::vector<std::string>& arguments) {
    // Everything the child needs is made before the fork: between fork and
    // exec it may not allocate (other threads may hold the allocator's lock).
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int out[2], in[2];
    if (pipe(out) != 0 || pipe(in) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
    fcntl(output_, F_SETFL, O_NONBLOCK);
    return pid_ > 0;
  }
  ~CXdndPeer() {
    if (input_ >= 0) close(input_);
    if (pid_ > 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, &status, 0);
      }
    }
    if (output_ >= 0) close(output_);
  }
  // Forgets the lines read so far.
  void Forget() {
    Line("");
    lines_.clear();
  }
  // The first line so far that starts with `prefix`, or "".
  std::string Line(const std::string& prefix) {
    char buffer[256];
    for (ssize_t n; (n = read(output_, buffer, sizeof buffer)) > 0;) pending_.append(buffer, n);
    for (size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1))
      lines_.push_back(pending_.substr(0, end));
    for (const std::string& line : lines_)
      if (line.compare(0, prefix.size(), prefix) == 0) return line;
    return {};
  }
  // The X window of its top-level, once it said "ready" (0 before).
  unsigned long Window() {
    if (!window_) {
      const std::string ready = Line("ready ");
      if (!ready.empty()) window_ = std::stoul(ready.substr(6));
    }
    return window_;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
  std::vector<std::string> lines_;
  unsigned long window_ = 0;
};

}  // namespace pf::gtktest
