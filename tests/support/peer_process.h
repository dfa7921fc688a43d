// A peer program (lrzsz's rx or sx, a terminal) run on a pseudo-terminal: its
// standard input and output are the terminal, its error output is dropped.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "wait_until.h"

// Waits until a peer started on the terminal has switched it out of line mode,
// as lrzsz does before it listens for the receiver's first answer (a byte
// sent before that may be dropped by the switch). False when it never did.
inline bool until_terminal_raw(const std::string& terminal) {
  int fd = open(terminal.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  const bool raw = wait_until([fd] {
    termios t{};
    return tcgetattr(fd, &t) == 0 && !(t.c_lflag & ICANON);
  });
  close(fd);
  return raw;
}

// Starts argv in folder with the terminal as its input and output; its pid.
inline pid_t spawn_on(const std::string& terminal, const std::string& folder, std::vector<std::string> argv) {
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(terminal.c_str(), O_RDWR | O_NOCTTY);
    dup2(fd, 0);
    dup2(fd, 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// The peer's exit status; -1 when a signal ended it, -2 when it was still
// running after `seconds` (it is then killed).
inline int wait_exit(pid_t pid, int seconds = 10) {
  int status = 0;
  for (int i = 0; i < seconds * 100; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -2;
}
