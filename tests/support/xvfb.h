// A private X server for the tests that need a display: Xvfb on a free display number,
// started once per test program and stopped at its end. Tests skip cleanly when none starts.
// The first caller picks the screen's size and depth ("1280x1024x24" unless it names one).
#pragma once

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class QdTestXvfb {
 public:
  // True when DISPLAY names a server this program started.
  static bool Start(const char *screen = "1280x1024x24") {
    static QdTestXvfb server(screen);
    return server.running_;
  }

 private:
  explicit QdTestXvfb(const char *screen) {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    for (int attempt = 0; attempt < 20 && !running_; ++attempt) {
      const int number = 100 + (getpid() + attempt * 7) % 800;
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
      const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
      struct stat st;
      if (stat(socket.c_str(), &st) == 0 || stat(lock.c_str(), &st) == 0) continue;
      const std::string display = ":" + std::to_string(number);
      pid_ = fork();
      if (pid_ == 0) {
        // A black root, no listening on TCP, no access control inside the test.
        execl("/usr/bin/Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen, "-br", "-nolisten",
              "tcp", "-ac", static_cast<char *>(nullptr));
        _exit(127);
      }
      if (pid_ < 0) return;
      // Up to 5 seconds for the socket to appear; a server that died gives the next number.
      for (int i = 0; i < 100; ++i) {
        if (stat(socket.c_str(), &st) == 0) {
          setenv("DISPLAY", display.c_str(), 1);
          running_ = true;
          break;
        }
        int status;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
          pid_ = -1;
          break;
        }
        usleep(50000);
      }
      if (!running_ && pid_ > 0) Stop();
    }
  }
  ~QdTestXvfb() {
    if (pid_ > 0) Stop();
  }
  void Stop() {
    kill(pid_, SIGTERM);
    int status;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  bool running_ = false;
};
