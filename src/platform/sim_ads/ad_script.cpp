/*
 * Registers three script commands: two compare a banner view or the full-screen ad with what the
 * line expects, and one moves the app to the background or foreground. Each pairs a check, which
 * returns a usage message or nothing, with a step that finds the network in the runner's world and
 * answers done or failed at once. The steps read the words without testing them again, so they
 * depend on the check having accepted the line.
 */
#include "platform/sim_ads/ad_script.h"

#include "platform/script.h"
#include "platform/sim_ads/sim_ads.h"
#include "platform/world.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace engine {
namespace {

using Step = ScriptRunner::Step;

// These words must stay the same as those the "expect banner" check accepts, because the step
// compares them as text.
const char* state_name(SimAds::BannerState s) {
  switch (s) {
    case SimAds::BannerState::shown: return "shown";
    case SimAds::BannerState::hidden: return "hidden";
    case SimAds::BannerState::absent: return "absent";
  }
  return "absent";
}

// The whole word has to be consumed: "12" gives 12, while "12a", "-1", an empty word and a number
// too large for int give nullopt.
std::optional<int> slot_number(std::string_view word) {
  int n = -1;
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
  if (word.empty() || ec != std::errc{} || ptr != word.data() + word.size() || n < 0) return std::nullopt;
  return n;
}

// On null the failure has already been reported to the runner, so the caller just returns
// Step::failed.
SimAds* network(ScriptRunner& r, const ScriptLine& l) {
  SimAds* ads = r.world().find<SimAds>();
  if (!ads) r.fail(l, "there is no simulated ad network");
  return ads;
}

}  // namespace

void add_ad_script_commands(ScriptRunner& runner) {
  runner.add_command(
      "expect banner",
      [](const ScriptLine& l) -> std::optional<std::string> {
        if (l.words.size() != 4 || !slot_number(l.words[2]) ||
            (l.words[3] != "shown" && l.words[3] != "hidden" && l.words[3] != "absent"))
          return "expected: expect banner SLOT shown|hidden|absent";
        return std::nullopt;
      },
      [](ScriptRunner& r, const ScriptLine& l, bool) {
    SimAds* ads = network(r, l);
    if (!ads) return Step::failed;
    // Dereferencing is valid because the check refused lines whose third word is not a slot
    // number.
    const SimAds::BannerState found = ads->banner_state(*slot_number(l.words[2]));
    if (l.words[3] == state_name(found)) return Step::done;
    std::string what = fmt::format("banner {} is {}", l.words[2], state_name(found));
    if (found == SimAds::BannerState::absent) {
      const auto views = ads->banners();
      if (!views.empty() && std::all_of(views.begin(), views.end(), [](const auto& v) { return v.slot < 0; }))
        what += fmt::format(" ({} banner views carry no slot: their owner sets BannerView::slot)", views.size());
    }
    r.fail(l, what);
    return Step::failed;
      });
  runner.add_command(
      "expect fullscreen",
      [](const ScriptLine& l) -> std::optional<std::string> {
        if (l.words.size() != 3 || (l.words[2] != "shown" && l.words[2] != "hidden"))
          return "expected: expect fullscreen shown|hidden";
        return std::nullopt;
      },
      [](ScriptRunner& r, const ScriptLine& l, bool) {
    SimAds* ads = network(r, l);
    if (!ads) return Step::failed;
    const bool shown = ads->fullscreen_shown();
    if (shown == (l.words[2] == "shown")) return Step::done;
    // The format has a value only while an ad is up, so it is read in that branch alone.
    r.fail(l, shown ? fmt::format("a full-screen {} ad is up", ad_format_name(*ads->fullscreen_format()))
                    : std::string("no full-screen ad is up"));
    return Step::failed;
      });
  runner.add_command(
      "app",
      [](const ScriptLine& l) -> std::optional<std::string> {
        if (l.words.size() != 2 || (l.words[1] != "background" && l.words[1] != "foreground"))
          return "expected: app background|foreground";
        return std::nullopt;
      },
      [](ScriptRunner& r, const ScriptLine& l, bool) {
    SimAds* ads = network(r, l);
    if (!ads) return Step::failed;
    ads->set_app_state(l.words[1] == "background" ? AppState::background : AppState::foreground);
    return Step::done;
      });
}

}  // namespace engine
