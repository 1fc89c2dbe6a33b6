// The ad test screen (`moto-ridge --ad-test`) as a person uses it, run
// headless from the binary with a script: a rewarded ad watched to the end
// earns its reward ("REWARDED" in the log, and on the screen), one closed
// early earns none, the second network's interstitial button shows nothing,
// and going away and coming back brings an app-open ad.
#include "support/run_game.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(AdTestScreen, EveryFormatCanBeTriedByHandAndARewardIsEarnedOnlyByWatchingToTheEnd) {
  testing_support::TempDir dir;
  std::ofstream(dir / "ads.script") << R"(frames 2
# Consent (accepted headless), the network, then the preloads 2 s apart.
wait-real 6
expect match AdStatus "Rewarded: ready"
expect text RewardsEarned "Rewards earned: 0"

# The second network's interstitial is absent: its button shows nothing.
click ShowInterStitial
frames 3
expect fullscreen hidden
expect log "Max SDK is removed from project, Please Add"

# Watched to the end: the count-down, then the reward.
click RewardButton
wait-real 0.1
expect fullscreen shown
expect text AdTitle "Test rewarded ad"
expect match AdCountdown "^Reward in 5 s$"
wait-real 5
expect text AdCountdown "Reward earned"
click AdClose
wait-real 0.2
expect fullscreen hidden
expect log "REWARDED"
expect text RewardsEarned "Rewards earned: 1"

# Closed as soon as it can be: no reward.
wait-real 2
click ShowRewarded
wait-real 2.2
expect match AdCountdown "^Reward in [0-9] s$"
click AdClose
wait-real 3
expect text RewardsEarned "Rewards earned: 1"

# Away and back: the app-open ad, a moment after the return.
app background
wait-real 0.5
app foreground
wait-real 0.5
expect fullscreen shown
expect text AdTitle "Test app open ad"
)";
  const auto run = testing_support::run_game(MR_GAME_BINARY, "--headless --ad-test --data-dir " + dir.path().string() +
                                                                 " --script " + (dir / "ads.script").string());
  EXPECT_EQ(run.code, 0) << run.output;
  // One reward in the whole run, in the log's own line.
  std::size_t rewards = 0;
  for (std::size_t at = run.output.find("\nREWARDED\n"); at != std::string::npos;
       at = run.output.find("\nREWARDED\n", at + 1))
    ++rewards;
  EXPECT_EQ(rewards, 1u) << run.output;
}

}  // namespace
