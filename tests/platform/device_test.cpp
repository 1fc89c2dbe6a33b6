/*
 * Checks how a device opens web addresses and how test overrides replace what the machine reports.
 * An address is first judged by its form; a refused one returns false and logs an error without
 * reaching the opener program. An accepted one is handed to that program, whose failure arrives
 * later through the main-thread queue, so a test must drain the queue before it counts errors.
 */
#include "platform/device.h"

#include "platform/log.h"
#include "platform/main_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The order of the members matters: the device is built from the log and the queue, so both must
// be declared before it.
struct DeviceTest : testing::Test {
  DeviceTest() { log.set_echo(false); }
  engine::Log log;
  std::shared_ptr<engine::MainThreadQueue> queue = std::make_shared<engine::MainThreadQueue>();
  engine::Device device{log, queue};

  // Waits (briefly) for the opener's verdict to come back to this thread.
  void settle() {
    // Gives up after 200 waits of 5 ms, about one second. A verdict that never comes then shows up
    // as a failed expectation, not as a hang.
    for (int i = 0; i < 200 && queue->pending() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    queue->drain();
  }
};

TEST_F(DeviceTest, OnlyWebAddressesAreOpened) {
  // This program ignores its arguments and succeeds, so the two accepted addresses add nothing to
  // the six errors counted below.
  device.set_url_opener("/bin/true");
  const struct {
    const char* url;
    bool opened;
  } cases[] = {
      {"https://motoridge.example.com/privacy", true},
      {"http://example.com", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https://example.com/a b", false},
      {"--help", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(device.open_url(c.url), c.opened) << c.url;
  EXPECT_EQ(log.count(engine::LogLevel::error), 6u) << "one line for each refusal";
}

TEST_F(DeviceTest, NothingToOpenWithIsOneLogLine) {
  device.set_url_opener("moto-ridge-no-such-opener");
  EXPECT_FALSE(device.open_url("https://example.com"));
  EXPECT_EQ(log.count(engine::LogLevel::error), 1u);

  device.set_url_opener("/bin/false");  // starts, then fails to open it
  // True means only that the opener started. Its failure is logged when the queue is drained,
  // which brings the running count from one to two.
  EXPECT_TRUE(device.open_url("https://example.com"));
  settle();
  EXPECT_EQ(log.count(engine::LogLevel::error), 2u);
  EXPECT_TRUE(log.contains("nothing could open https://example.com"));
}

TEST_F(DeviceTest, WithoutADesktopAnAddressIsOnlyLogged) {
  device.set_url_opener("moto-ridge-no-such-opener");  // an error line if it were started
  device.set_opens_urls(false);
  EXPECT_FALSE(device.open_url("https://motoridge.example.com/privacy"));
  EXPECT_TRUE(log.contains("would open https://motoridge.example.com/privacy"));
  EXPECT_FALSE(device.open_url("file:///etc/passwd")) << "still refused";
  EXPECT_EQ(log.count(engine::LogLevel::error), 1u) << "the refusal, and no failed opener";
}

TEST_F(DeviceTest, OverridesWinOverTheMachine) {
  device.override_network(engine::NetworkReachability::not_reachable);
  EXPECT_EQ(device.network(), engine::NetworkReachability::not_reachable);
  device.override_memory_mb(512);
  EXPECT_EQ(device.system_memory_mb(), 512);
  // An empty override hands the question back to the machine, whose answer varies, so only its
  // sign is checked.
  device.override_memory_mb(std::nullopt);
  EXPECT_GT(device.system_memory_mb(), 0);
}

}  // namespace
