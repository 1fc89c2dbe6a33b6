// Silences standard error while it lives. Device libraries (SDL's video
// start-up, OpenAL probing for absent hardware) write screens of their own
// diagnostics there; the game says what matters in one line of its own.
#pragma once

namespace engine {

class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;  // the real standard error, restored at the end
};

}  // namespace engine
