/*
 * Turns command-line text into the ad network's settings and the preset consent answer. The
 * settings parser takes one key=value pair at a time off the front of the text and works on a
 * copy, so the caller's struct changes only when the whole text is valid. The number helpers
 * accept a value only if it is used up to its last character.
 */
#include "platform/sim_ads/sim_ads_settings.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace engine {
namespace {

bool parse_double(std::string_view text, double& out) {
  // The end-pointer test rejects trailing text such as "0.5x", and isfinite rejects "inf" and
  // "nan", which from_chars reads as numbers.
  if (text.empty()) return false;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && ptr == text.data() + text.size() && std::isfinite(out);
}

// Seconds from 0 to a minute: enough for any test, and a typo such as
// "latency=100" is caught rather than making a run wait.
bool parse_seconds(std::string_view text, double& out) { return parse_double(text, out) && out >= 0.0 && out <= 60.0; }

}  // namespace

std::optional<std::string> parse_sim_ads_settings(std::string_view text, SimAdsSettings& out) {
  // Keys not named keep what `out` already held, a repeated key takes its last value, and empty
  // text succeeds with no change.
  SimAdsSettings s = out;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view pair = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    // Without this test "fill=1," would pass, since the empty remainder ends the loop.
    if (comma != std::string_view::npos && text.empty()) return "--ads ends with a comma";
    const std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) return fmt::format("--ads: \"{}\" is not key=value", pair);
    const std::string_view key = pair.substr(0, eq);
    const std::string_view value = pair.substr(eq + 1);

    // Points into the copy, so a value that fails the range check below never reaches `out`.
    double* odds = key == "fill"              ? &s.fill
                   : key == "network_error"   ? &s.network_error
                   : key == "invalid_request" ? &s.invalid_request
                   : key == "empty"           ? &s.empty
                   : key == "fail_show"       ? &s.fail_show
                   : key == "init_fail"       ? &s.init_fail
                                              : nullptr;
    if (odds) {
      if (!parse_double(value, *odds) || *odds < 0.0 || *odds > 1.0)
        return fmt::format("--ads: {} needs odds from 0 to 1", key);
    } else if (key == "latency") {
      // "1.0" is a fixed time; "0.3-1.5" a range.
      const std::size_t dash = value.find('-');
      // "0.3-1.5" splits into 0.3 and 1.5; "2" has no dash and sets both ends to 2; "-1" leaves an
      // empty low part, which is refused.
      const std::string_view low = value.substr(0, dash);
      const std::string_view high = dash == std::string_view::npos ? low : value.substr(dash + 1);
      if (!parse_seconds(low, s.latency_min) || !parse_seconds(high, s.latency_max) || s.latency_min > s.latency_max)
        return "--ads: latency needs seconds from 0 to 60, or MIN-MAX";
    } else if (key == "reward_seconds") {
      if (!parse_seconds(value, s.reward_seconds) || s.reward_seconds <= 0.0)
        return "--ads: reward_seconds needs seconds above 0 and at most 60";
    } else if (key == "seed") {
      std::uint64_t seed = 0;
      // Reading into an unsigned type refuses a minus sign, and a number above 64 bits comes back
      // as an error.
      const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
      if (value.empty() || ec != std::errc{} || ptr != value.data() + value.size())
        return "--ads: seed needs a whole number of 0 or more";
      s.seed = seed;
    } else {
      return fmt::format(
          "--ads: unknown setting \"{}\" (fill, network_error, invalid_request, empty, fail_show, init_fail, latency, "
          "reward_seconds, seed)",
          key);
    }
  }
  out = s;
  return std::nullopt;
}

std::optional<ConsentAnswer> parse_consent_answer(std::string_view text) {
  if (text == "accept") return ConsentAnswer::accept;
  if (text == "decline") return ConsentAnswer::decline;
  if (text == "ask") return ConsentAnswer::ask;
  if (text == "fail") return ConsentAnswer::fail;
  return std::nullopt;
}

}  // namespace engine
