// The desktop's consent service (`AdConsent`): asks the player once whether
// the ad network may personalise ads, and remembers the answer in the store
// under kStoreKey ("accepted" or "declined"). Either answer lets ads be
// requested; a declined one makes them non-personalised.
//
// gather() refreshes the consent information (refresh_seconds of real
// time), then, when nothing is stored, answers as ConsentSettings say: the
// consent panel asks (canvas "ConsentForm" above the ad network's, with the
// buttons "ConsentAccept" and "ConsentDecline"; the game's keys are withheld
// and its time is held, Time::hold, while it is up), or the answer is given without asking (headless runs,
// --consent), or the refresh fails. Its completion runs once per call, on
// the main thread at frame step 1, never inside gather().
#pragma once

#include "platform/consent.h"
#include "platform/scene.h"
#include "platform/sim_ads/sim_ads_settings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class World;

class SimConsent final : public AdConsent {
 public:
  static constexpr const char* kStoreKey = "AdConsent";
  static constexpr const char* kAccepted = "accepted";
  static constexpr const char* kDeclined = "declined";
  static constexpr int kCanvasOrder = 1001;  ///< above the ad network's canvas

  /// `world` must outlive the service. Without a store the answer is kept
  /// for this run only.
  explicit SimConsent(World& world, ConsentSettings settings = {});
  ~SimConsent() override;
  SimConsent(const SimConsent&) = delete;
  SimConsent& operator=(const SimConsent&) = delete;

  bool can_request_ads() const override;
  bool non_personalized() const override;
  Status status() const override;
  void gather(std::function<void(std::optional<std::string> error)> completion) override;

  /// True while the consent panel is up.
  bool form_shown() const;
  /// Answers the panel as its buttons would; false if it is not up.
  bool answer(bool accept);
  /// How often the panel has come up in this run.
  int forms_shown() const { return forms_shown_; }

  // --- Engine side ----------------------------------------------------------
  void frame_begin();  ///< frame step 1, after the UI: withholds the game's keys while the panel is up
  void frame_end();    ///< after frame step 9: the refresh, then the answer

 private:
  std::optional<std::string> stored() const;
  void store_answer(bool accept);
  void finish(std::optional<std::string> error);
  void show_form();

  World& world_;
  ConsentSettings settings_;
  std::optional<std::string> unstored_;  // the answer, when there is no store
  bool refreshed_ = false;
  bool gathering_ = false;
  double refresh_due_ = 0.0;
  std::vector<std::function<void(std::optional<std::string>)>> waiting_;
  ObjectRef form_;     // the canvas
  ObjectRef content_;  // what it shows while it asks
  int forms_shown_ = 0;
  std::uint64_t answered_in_frame_ = 0;
};

}  // namespace engine
