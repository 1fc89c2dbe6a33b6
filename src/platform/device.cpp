/*
 * Answers questions about the Linux machine the game runs on, and starts the program that shows a
 * web page. Memory, network and clock each return their override when one is set and ask the
 * system otherwise. Opening a page goes from the address check to a child process, and from there
 * to a detached thread that waits for the child to end. That thread does not log by itself: it
 * posts a failure to the main-thread queue, which it holds weakly, so the message is dropped once
 * the queue is gone.
 */
#include "platform/device.h"

#include "platform/log.h"
#include "platform/main_thread.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>
#include <vector>

extern char** environ;

namespace engine {

Device::Device(Log& log, std::weak_ptr<MainThreadQueue> main_thread)
    : log_(log), main_thread_(std::move(main_thread)) {}

int Device::system_memory_mb() const {
  if (memory_override_) return *memory_override_;
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return 0;
  // totalram counts units of mem_unit bytes, so the product is taken in 64 bits: 4194304 units of
  // 4096 bytes give 16384 MB.
  const unsigned long long bytes = static_cast<unsigned long long>(info.totalram) * info.mem_unit;
  return static_cast<int>(bytes / (1024ULL * 1024ULL));
}

NetworkReachability Device::network() const {
  if (network_override_) return *network_override_;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::not_reachable;
  bool found = false;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // getifaddrs can list an interface without an address.
    if (!a->ifa_addr) continue;
    const unsigned flags = a->ifa_flags;
    if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) {
      found = true;
      break;
    }
  }
  freeifaddrs(list);
  return found ? NetworkReachability::via_local_area : NetworkReachability::not_reachable;
}

std::tm Device::local_time() const {
  const std::time_t t = std::chrono::system_clock::to_time_t(now());
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

void Device::quit() {
  if (quit_handler_) quit_handler_();
}

bool Device::is_openable_url(std::string_view url) {
  const bool http = url.starts_with("http://");
  const bool https = url.starts_with("https://");
  if (!http && !https) return false;
  // Something must follow the scheme, which takes 8 characters for https and 7 for http.
  if (url.size() <= (https ? 8u : 7u)) return false;
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    // Without the unsigned cast, bytes from 0x80 up could be negative and be refused as control
    // characters.
    if (u <= 0x20 || u == 0x7f) return false;
  }
  return true;
}

bool Device::open_url(std::string_view url) {
  if (!is_openable_url(url)) {
    log_.error("refusing to open {}: only http and https addresses are opened", log_quote(url, 200));
    return false;
  }
  if (!opens_urls_) {
    log_.info("would open {} (no desktop in this run)", url);
    return false;
  }
  std::string address(url);
  // The argument vector needs writable, null-terminated strings, hence the copy in address, and a
  // null pointer at its end.
  std::vector<char*> argv{url_opener_.data(), address.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, url_opener_.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    log_.error("nothing can open {}: {} could not be started", address, url_opener_);
    return false;
  }
  // Reap the opener in the background; its verdict comes back as a log line
  // on the main thread (if the world still runs by then).
  std::thread([pid, address, opener = url_opener_, weak_queue = main_thread_, log = &log_] {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      if (auto queue = weak_queue.lock()) {
        queue->post([log, address, opener] { log->error("nothing could open {} ({} failed)", address, opener); });
      }
    }
  }).detach();
  return true;
}

}  // namespace engine
