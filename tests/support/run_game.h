// Runs the game binary as a player or CI would, and collects what it says.
#pragma once

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <string>

namespace testing_support {

struct GameRun {
  int code = -1;       ///< exit code (-1: it did not exit normally)
  std::string output;  ///< standard output and standard error together
};

/// Runs `binary args` through the shell and waits for it.
inline GameRun run_game(const std::string& binary, const std::string& args) {
  GameRun r;
  const std::string command = binary + " " + args + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buf{};
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) r.output.append(buf.data(), n);
  const int status = ::pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace testing_support
