// The user-consent service that goes with the ad SDK: whether ads may be
// requested, and gathering the player's answer (a panel, asked once, the
// answer remembered). On the desktop it is our own service
// (platform/sim_ads/), installed into the world's registry as
// `engine::AdConsent`.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {

class AdConsent {
 public:
  /// The player's answer, as it is stored.
  enum class Status { unknown, required, obtained, not_required };

  virtual ~AdConsent() = default;

  /// True once ads may be requested (an answer is stored, or none is
  /// needed here). Read from what is stored: true at once in a run after
  /// the one that asked.
  virtual bool can_request_ads() const = 0;
  /// True when the player declined personalised ads: requests are then
  /// non-personalised.
  virtual bool non_personalized() const = 0;
  virtual Status status() const = 0;

  /// Refreshes the consent information, shows the consent form when one is
  /// required, and then calls `completion` once, on the main thread and
  /// never inside this call, with an error text or with nothing on success.
  virtual void gather(std::function<void(std::optional<std::string> error)> completion) = 0;
};

}  // namespace engine
