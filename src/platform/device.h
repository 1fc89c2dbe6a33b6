// The device the game runs on: memory, platform, network, clock, quitting and
// opening web pages.
#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Log;
class MainThreadQueue;

enum class Platform { linux_desktop, android, iphone };
enum class NetworkReachability { not_reachable, via_carrier, via_local_area };

class Device {
 public:
  /// `log` must outlive the device. Verdicts of background work come back
  /// through `main_thread` while it lives.
  Device(Log& log, std::weak_ptr<MainThreadQueue> main_thread);

  /// Physical memory in MB (or the override).
  int system_memory_mb() const;
  void override_memory_mb(std::optional<int> mb) { memory_override_ = mb; }

  Platform platform() const { return Platform::linux_desktop; }
  std::string_view platform_name() const { return "Linux"; }

  /// Whether the device has a network: any interface other than loopback that
  /// is up counts as a local-area connection (or the override).
  NetworkReachability network() const;
  void override_network(std::optional<NetworkReachability> n) { network_override_ = n; }

  /// The local date and time: the system's clock (or the override's, which
  /// a test moves on by hours to expire what ages by the clock).
  std::chrono::system_clock::time_point now() const {
    return clock_override_ ? clock_override_() : std::chrono::system_clock::now();
  }
  /// Replaces the clock of now() and local_time(); an empty function puts
  /// the system's clock back.
  void override_clock(std::function<std::chrono::system_clock::time_point()> clock) {
    clock_override_ = std::move(clock);
  }
  std::tm local_time() const;

  /// Asks the app to quit at the end of the frame.
  void quit();
  void set_quit_handler(std::function<void()> handler) { quit_handler_ = std::move(handler); }

  /// Opens an http or https address with the desktop's opener, started
  /// directly with an argument vector (no shell). Anything else, or an
  /// address with blanks or control characters, is refused with one log
  /// line. When nothing can open it, one log line; the game never waits.
  /// Without a desktop (set_opens_urls(false)) it only logs the address it
  /// would have opened. Returns whether the opener was started.
  bool open_url(std::string_view url);
  /// Whether open_url starts the opener (the default) or only logs the
  /// address: headless runs have no desktop to show a page on.
  void set_opens_urls(bool on) { opens_urls_ = on; }
  /// The program that opens addresses; "xdg-open" unless set (found on PATH).
  void set_url_opener(std::string program) { url_opener_ = std::move(program); }

  /// True if `url` is an address open_url accepts.
  static bool is_openable_url(std::string_view url);

 private:
  Log& log_;
  std::weak_ptr<MainThreadQueue> main_thread_;
  std::optional<int> memory_override_;
  std::optional<NetworkReachability> network_override_;
  std::function<void()> quit_handler_;
  std::function<std::chrono::system_clock::time_point()> clock_override_;
  std::string url_opener_ = "xdg-open";
  bool opens_urls_ = true;
};

}  // namespace engine
