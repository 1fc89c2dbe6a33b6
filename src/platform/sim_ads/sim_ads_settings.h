// How the simulated ad network and its consent service behave: the odds of
// each outcome, how long things take, and how the consent question is
// answered. Set from the command line (`--ads SETTINGS`, `--consent`) or by
// tests directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The network's behaviour. Odds are probabilities in [0, 1], drawn once per
/// request from the network's own generator, so a run repeats exactly for a
/// seed and a clock.
struct SimAdsSettings {
  double fill = 1.0;             ///< a well-formed request that meets no error is filled (else "No fill.")
  double network_error = 0.0;    ///< a load fails with a network error
  double invalid_request = 0.0;  ///< a load fails as an invalid request (a malformed unit ID always does)
  double empty = 0.0;            ///< a load completes with neither ad nor error
  double fail_show = 0.0;        ///< a full-screen show fails to open
  double init_fail = 0.0;        ///< initialisation completes without a status
  double latency_min = 0.3;      ///< real seconds a load takes, drawn from [min, max]
  double latency_max = 1.5;
  double init_seconds = 0.25;         ///< real seconds initialisation takes
  double reward_seconds = 5.0;        ///< real seconds a rewarded ad plays before its reward
  double close_after = 2.0;           ///< real seconds before a full-screen ad's close button appears
  double intro_seconds = 3.0;         ///< real seconds of a rewarded interstitial's introduction
  std::optional<std::uint64_t> seed;  ///< the network's own seed; none: the world's
};

/// Reads `--ads` settings: comma-separated key=value pairs over the defaults,
/// e.g. "fill=0.5,latency=1.0,fail_show=0.1,seed=3". Keys: fill,
/// network_error, invalid_request, empty, fail_show, init_fail (odds),
/// latency (S or MIN-MAX real seconds), reward_seconds, seed. Returns the
/// error text, or nothing on success (then `out` holds the result).
std::optional<std::string> parse_sim_ads_settings(std::string_view text, SimAdsSettings& out);

/// How the consent question is answered when nothing is stored yet.
enum class ConsentAnswer {
  ask,      ///< the consent panel asks the player
  accept,   ///< answered "accept" without asking (personalised ads)
  decline,  ///< answered "decline" without asking (non-personalised ads)
  fail,     ///< the consent information cannot be refreshed: gathering ends with an error
};

/// "accept", "decline", "ask" or "fail"; nothing for anything else.
std::optional<ConsentAnswer> parse_consent_answer(std::string_view text);

struct ConsentSettings {
  ConsentAnswer answer = ConsentAnswer::ask;
  double refresh_seconds = 0.2;  ///< real seconds the consent information takes to refresh
};

}  // namespace engine
