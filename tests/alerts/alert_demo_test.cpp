// The alert demo as the game binary runs it, driven by a test script.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <string>

namespace {

// The game runs as a child process through the shell, with its error stream merged into the output
// so that a failed check can print everything the game said.
TEST(AlertDemo, ScriptGoesThroughTheFourForms) {
  testing_support::TempDir dir;
  const std::string command = std::string(MR_GAME_BINARY) + " --headless --alert-demo --data-dir " +
                              dir.path().string() + " --script " + MR_ALERT_DEMO_SCRIPT + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  std::array<char, 4096> buf{};
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) output.append(buf.data(), n);
  // pclose gives a wait status, not an exit code, so WEXITSTATUS has a meaning only once WIFEXITED
  // holds.
  const int status = ::pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_NE(output.find("alert demo: answered Yes"), std::string::npos) << output;
  EXPECT_NE(output.find("alert_demo.script passed"), std::string::npos) << output;
}

}  // namespace
