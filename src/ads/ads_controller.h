// AdsController: the one object through which the game asks for ads. It
// lives for the whole run (its object survives scene loads) and is reached
// through Instance.
//
// The facade keeps the stored ads-removed state and records every request it
// receives, in order, so the game's ad breaks can be seen and checked; it
// shows nothing.
#pragma once

#include "platform/scene.h"

#include <cstdint>
#include <string>
#include <vector>

class AdsController : public engine::Component {
 public:
  static inline engine::Ref<AdsController> Instance;  ///< the one live facade
  bool TestMode = true;                               ///< the network's sample ad units
  bool DebugMode = false;                             ///< PrintStatus writes to the log
  bool _adsRemoved = false;                           ///< from the stored key "AdsRemoved"

  /// One request the game made.
  struct Request {
    std::string operation;  ///< "ShowBannerAd_Admob", "HideBannerAd_Admob", "ShowInterstitialAd_Admob"
    int index;              ///< banner slot, or 0 for the interstitial
    std::uint64_t frame;    ///< engine frame of the call
    double time;            ///< game seconds at the call
  };

  void awake() override;

  void ShowBannerAd_Admob(int index);
  void HideBannerAd_Admob(int index);
  void ShowInterstitialAd_Admob();
  /// Writes `_string` to the log while DebugMode is set.
  void PrintStatus(const std::string& _string, bool errorLog = false);

  /// Every request so far, oldest first.
  const std::vector<Request>& requests() const { return requests_; }
  /// Number of requests of `operation` (for slot `index`, or any with -1).
  int count(std::string_view operation, int index = -1) const;
  /// Whether banner slot `index` was last asked to show (not hidden since).
  bool banner_requested(int index) const;
  void clear_requests() { requests_.clear(); }

 private:
  void record(std::string operation, int index);
  std::vector<Request> requests_;
};
