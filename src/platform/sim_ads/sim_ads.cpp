/*
 * Simulates an ad network inside the frame loop: requests draw their outcome from a seeded
 * generator, wait out a latency in `pending`, and then become ads, banners or errors. Calls from
 * the game mostly change state or queue work; frame_end() moves everything on, in a fixed order,
 * and hands the resulting events over last, through `outbox`. The caller's ad objects and the
 * network share small state records whose `owner` pointer is cleared on destruction, so a queued
 * event can tell that its ad has gone. The ads hold the network weakly and do nothing once it has
 * ended.
 */
#include "platform/sim_ads/sim_ads.h"

#include "platform/consent.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/sim_ads/ad_layer.h"
#include "platform/world.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <set>
#include <thread>

namespace engine {

const char* ad_format_name(AdFormat format) {
  switch (format) {
    case AdFormat::banner: return "banner";
    case AdFormat::interstitial: return "interstitial";
    case AdFormat::rewarded: return "rewarded";
    case AdFormat::rewarded_interstitial: return "rewarded_interstitial";
    case AdFormat::app_open: return "app_open";
  }
  return "banner";
}

const char* test_unit_id(AdFormat format) {
  switch (format) {
    case AdFormat::banner: return "ca-app-pub-3940256099942544/6300978111";
    case AdFormat::interstitial: return "ca-app-pub-3940256099942544/1033173712";
    case AdFormat::rewarded: return "ca-app-pub-3940256099942544/5224354917";
    case AdFormat::rewarded_interstitial: return "ca-app-pub-3940256099942544/5354046379";
    case AdFormat::app_open: return "ca-app-pub-3940256099942544/9257395921";
  }
  return "";
}

// The length is checked first, so the substr and index calls below stay in range: 11 characters of
// prefix, 16 digits, a slash at index 27 and 10 digits make 38.
bool well_formed_unit_id(std::string_view id) {
  constexpr std::string_view kPrefix = "ca-app-pub-";
  constexpr std::size_t kPublisher = 16, kUnit = 10;
  if (id.size() != kPrefix.size() + kPublisher + 1 + kUnit || !id.starts_with(kPrefix)) return false;
  const auto digits = [](std::string_view s) {
    // isdigit is undefined for negative values other than EOF, which a plain char can hold, hence
    // the cast.
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
  };
  return digits(id.substr(kPrefix.size(), kPublisher)) && id[kPrefix.size() + kPublisher] == '/' &&
         digits(id.substr(kPrefix.size() + kPublisher + 1));
}

namespace {

constexpr const char* kDomain = "com.google.android.gms.ads";
// Holding and releasing the game's time must both use this name.
constexpr const char* kTimeHolder = "AdNetwork";

AdError ad_error(AdErrorCode code, std::string message) {
  return AdError{static_cast<int>(code), std::move(message), kDomain};
}

// Used to index the per-format counters, so the enumerators have to run from 0 to kAdFormatCount -
// 1.
std::size_t index_of(AdFormat f) { return static_cast<std::size_t>(f); }

bool is_rewarded(AdFormat f) { return f == AdFormat::rewarded || f == AdFormat::rewarded_interstitial; }

const char* title_of(AdFormat f) {
  switch (f) {
    case AdFormat::interstitial: return "Test interstitial";
    case AdFormat::rewarded: return "Test rewarded ad";
    case AdFormat::rewarded_interstitial: return "Test rewarded interstitial";
    case AdFormat::app_open: return "Test app open ad";
    case AdFormat::banner: break;
  }
  return "Test banner";
}

// Revenue per impression in micros of a US dollar: eCPMs of test traffic,
// from a few cents for a banner to a couple of dollars for a rewarded video.
std::pair<std::int64_t, std::int64_t> paid_range(AdFormat f) {
  switch (f) {
    case AdFormat::banner: return {50, 600};
    case AdFormat::interstitial: return {2000, 12000};
    case AdFormat::rewarded: return {5000, 25000};
    case AdFormat::rewarded_interstitial: return {4000, 20000};
    case AdFormat::app_open: return {1500, 9000};
  }
  return {0, 0};
}

// What the caller's full-screen ad and the network share. The caller's
// object may go at any time; the network and its queued events only hold
// this, and ask `owner` whether the ad is still there.
struct FullScreenState {
  AdFormat format = AdFormat::interstitial;
  std::string unit_id;
  double expires_at = 0.0;  // on the network's clock
  bool non_personalised = false;
  // Also null until the load's completion event builds the ad object, whose constructor sets it.
  FullScreenAd* owner = nullptr;  // null once destroyed
  bool shown = false;             // show was asked: an ad shows once
  // Stored only when a show request is accepted; it stays empty for formats without a reward.
  std::function<void(const AdReward&)> on_reward;
};

struct BannerData {
  // The network's own number, used by the layer and its taps. It is separate from the slot the
  // game sets on its view.
  int id = 0;
  std::string unit_id;
  BannerSize requested;
  BannerPosition position = BannerPosition::top;
  BannerView* owner = nullptr;  // the caller's view; null once destroyed
  BannerSize size;              // as drawn (collapsed)
  // Stays true when a later load fails, so the earlier ad remains on screen.
  bool loaded = false;
  bool visible = true;  // a new view shows its ad as soon as it has one
  // Set by each successful load and cleared in the first frame the banner is visible. A banner
  // loaded while hidden therefore counts its impression when it is shown.
  bool impression_due = false;
  bool expanded = false;
  bool non_personalised = false;
  std::uint64_t generation = 0;  // a newer load replaces one still on its way
};

}  // namespace

// ---------------------------------------------------------------------------
// The network

struct SimAds::Impl : std::enable_shared_from_this<Impl> {
  // `rng` reads `settings`, not the moved-from parameter, so `settings` must stay declared before
  // it: members are initialised in declaration order.
  Impl(World& w, SimAdsSettings s, SimAds& f)
      : world(w),
        settings(std::move(s)),
        facade(&f),
        rng(settings.seed.value_or(w.config().seed) ^ 0xad5eedULL),
        layer(w) {}

  // One draw of the odds per request, in request order.
  struct Outcome {
    enum class Kind { ad, error, empty } kind = Kind::ad;
    AdError error;
    double latency = 0.0;
    bool non_personalised = false;
  };

  // Work waiting for its time on the world's real clock. `order` settles ties, so two requests due
  // at the same moment finish in the order they were made.
  struct Pending {
    double due;
    std::uint64_t order;
    std::function<void()> run;
  };

  // The full-screen ad on screen.
  struct Showing {
    std::shared_ptr<FullScreenState> ad;
    bool intro = false;  // a rewarded interstitial's introduction is up
    // The introduction is timed from here; the close button and the reward are timed from
    // `play_started`, which begin_play() sets again when an introduction ends.
    double started = 0.0;
    double play_started = 0.0;
    bool close_ready = false;
    bool rewarded = false;
  };

  World& world;
  SimAdsSettings settings;
  SimAds* facade;
  Random rng;
  // Used for ad expiry alone. Replacing it through set_clock() ages loaded ads without moving
  // latencies, countdowns or the introduction, which go by now().
  std::function<double()> clock = [this] { return world.time().real_time(); };
  bool main_thread_events = false;
  bool ios_pause = false;
  AdRequestConfiguration configuration;
  AppState app_state = AppState::foreground;
  // Full-screen ads are counted when they open, banners when their impression falls due.
  std::array<int, kAdFormatCount> shown{};
  std::array<int, kAdFormatCount> requested{};
  sim_ads::AdLayer layer;
  std::vector<Pending> pending;
  std::uint64_t next_order = 0;
  std::vector<std::function<void()>> outbox;
  std::vector<std::shared_ptr<BannerData>> banners;  // live views, in creation order
  int next_banner_id = 1;
  std::set<std::string> opened_collapsible;  // collapsible_request_ids that have opened
  std::shared_ptr<FullScreenState> opening;  // shown this frame, opens at the frame's end
  std::optional<Showing> showing;
  bool warned_consent = false;
  std::vector<std::function<void()>> awaiting_consent;  // requests made before the player answered
  std::uint64_t closed_in_frame = 0;                    // the key or tap that closed an ad is the ad's
  bool holding_game = false;                            // the game's time is held while the ad is in front

  // A phone pauses the app while a full-screen ad is in front (when the
  // game asked for that); here the game's time stands still meanwhile.
  void hold_game(bool on) {
    // Only taking hold depends on the setting. A release goes through even if the setting was
    // switched off while the ad was up, so the game's time cannot stay held.
    if (on && !ios_pause) return;
    if (holding_game == on) return;
    holding_game = on;
    world.time().hold(kTimeHolder, on);
  }

  double now() const { return world.time().real_time(); }
  void after(double seconds, std::function<void()> run) {
    pending.push_back(Pending{now() + seconds, next_order++, std::move(run)});
  }
  // What the game is to hear: handed over at the end of the frame.
  void deliver(std::function<void()> event) { outbox.push_back(std::move(event)); }

  void flush() {
    if (outbox.empty()) return;
    std::vector<std::function<void()>> batch;
    // The batch is swapped out first because a callback may cause new events. Those land in the
    // empty outbox and go out at the next flush, not in this loop.
    batch.swap(outbox);
    if (main_thread_events) {
      for (auto& event : batch) world.main_thread().post(std::move(event));
      return;
    }
    // Left to itself the SDK raises its events on a thread of its own; the
    // frame waits for it, so a run still repeats exactly.
    std::thread worker([&batch] {
      // The worker may refer to the local batch because it is joined before the function returns.
      for (auto& event : batch) event();
    });
    worker.join();
  }

  // A request made before the player has answered the consent question waits
  // for the answer (the start-up banners of a first run are asked for while
  // the question is on screen), then goes out as if made at that moment.
  // Returns true when `request` was kept for later.
  bool wait_for_consent(std::function<void()> request) {
    const AdConsent* consent = world.find<AdConsent>();
    // With no consent service in the world nothing waits.
    if (!consent || consent->can_request_ads()) return false;
    if (!warned_consent) {
      warned_consent = true;
      world.log().info("AdNetwork: ads were requested before consent was gathered; they wait for the answer");
    }
    awaiting_consent.push_back(std::move(request));
    return true;
  }
  void release_consent_waits() {
    // Called at the start of each frame's end. Requests go out in the order they were made, which
    // keeps their random draws in that order too.
    if (awaiting_consent.empty()) return;
    const AdConsent* consent = world.find<AdConsent>();
    if (consent && !consent->can_request_ads()) return;
    std::vector<std::function<void()>> requests;
    // Swapped out before running, because a request may come back through wait_for_consent() and
    // append to the list being walked.
    requests.swap(awaiting_consent);
    for (auto& request : requests) request();
  }

  // Settles a request's fate when it is made; the result is only acted on after the latency,
  // failures included. Requests still waiting for consent have not reached this point, so they are
  // neither counted nor use up draws.
  Outcome decide(AdFormat format, const std::string& unit_id) {
    ++requested[index_of(format)];
    Outcome o;
    // Every request draws the same three numbers, whatever comes of it.
    o.latency = settings.latency_min + (settings.latency_max - settings.latency_min) * rng.value();
    const double odds = rng.value();
    const double fill = rng.value();
    const AdConsent* consent = world.find<AdConsent>();
    o.non_personalised = consent && consent->non_personalized();
    auto fail = [&](AdErrorCode code, std::string message) {
      o.kind = Outcome::Kind::error;
      o.error = ad_error(code, std::move(message));
      return o;
    };
    if (!well_formed_unit_id(unit_id))
      return fail(AdErrorCode::invalid_request, "Invalid request: malformed ad unit ID.");
    // A test unit of another format is refused here, whatever the odds say. Other well-formed ids
    // pass, as nothing tells which format they belong to.
    for (int f = 0; f < kAdFormatCount; ++f) {
      if (static_cast<AdFormat>(f) != format && unit_id == test_unit_id(static_cast<AdFormat>(f)))
        return fail(AdErrorCode::invalid_request, "Invalid request: the ad unit is for another format.");
    }
    // The chances are stacked into bands of one draw. With network_error 0.1, invalid_request 0.05
    // and empty 0.05, a draw of 0.12 is past the first band but below 0.15, so it is an invalid
    // request; 0.17 is empty, and 0.3 goes on to the fill test.
    double threshold = settings.network_error;
    if (odds < threshold) return fail(AdErrorCode::network_error, "Network error.");
    threshold += settings.invalid_request;
    if (odds < threshold) return fail(AdErrorCode::invalid_request, "Invalid request.");
    threshold += settings.empty;
    // A banner's load has no "neither" outcome: it reports loaded or failed.
    if (odds < threshold && format != AdFormat::banner) {
      o.kind = Outcome::Kind::empty;
      return o;
    }
    // Fill has its own draw, so it applies to whatever the bands above let through, including a
    // banner whose draw fell in the empty band.
    if (fill >= settings.fill) return fail(AdErrorCode::no_fill, "No fill.");
    return o;
  }

  // Takes one more draw, made when the event is queued and not when it is heard. For a banner a
  // draw of 0.5 gives 50 + floor(0.5 * 550) = 325 micros.
  AdValue paid_value(AdFormat format) {
    const auto [low, high] = paid_range(format);
    AdValue v;
    v.micros = low + static_cast<std::int64_t>(std::floor(rng.value() * static_cast<float>(high - low)));
    v.currency_code = "USD";
    v.precision = AdValue::Precision::estimated;
    return v;
  }

  // --- Full-screen events: raised only while the caller's ad is there ---
  using Event = std::function<void()> AdEvents::*;
  // `which` picks the callback to raise. Both the owner and the callback are looked up at
  // delivery, so a handler set after queuing is still heard and a destroyed ad stays silent.
  void emit(const std::shared_ptr<FullScreenState>& s, Event which) {
    deliver([s, which] {
      if (!s->owner) return;
      // A copy: the callback may destroy the ad that holds it.
      const std::function<void()> callback = s->owner->events.*which;
      if (callback) callback();
    });
  }
  void emit_paid(const std::shared_ptr<FullScreenState>& s) {
    deliver([s, value = paid_value(s->format)] {
      if (!s->owner) return;
      const auto callback = s->owner->events.on_paid;
      if (callback) callback(value);
    });
  }
  // The callback gets a pointer to the event's own copy of the error, valid only during the call.
  void emit_failed_to_open(const std::shared_ptr<FullScreenState>& s, AdError error) {
    deliver([s, error] {
      if (!s->owner) return;
      const auto callback = s->owner->on_failed_to_open;
      if (callback) callback(&error);
    });
  }

  // `Ad` is the type the caller receives and `Sim` the class built for it. The completion hears
  // one of three results: an ad with no error, null with an error, or null with no error when the
  // request came back empty.
  template <class Ad, class Sim>
  void load_fullscreen(AdFormat format, const std::string& unit_id, AdLoadCompletion<Ad> completion) {
    // The completion is copied here, not moved, because it is still needed below when there is
    // nothing to wait for.
    if (wait_for_consent(
            [this, format, unit_id, completion] { load_fullscreen<Ad, Sim>(format, unit_id, completion); }))
      return;
    const Outcome o = decide(format, unit_id);
    after(o.latency, [this, format, unit_id, o, completion = std::move(completion)] {
      if (o.kind == Outcome::Kind::error) {
        deliver([completion, error = o.error] { completion(nullptr, error); });
        return;
      }
      if (o.kind == Outcome::Kind::empty) {
        deliver([completion] { completion(nullptr, std::nullopt); });
        return;
      }
      auto state = std::make_shared<FullScreenState>();
      state->format = format;
      state->unit_id = unit_id;
      state->non_personalised = o.non_personalised;
      // An ad ages from the moment it arrives, after the latency, not from the request.
      state->expires_at = clock() + (format == AdFormat::app_open ? kAppOpenExpirySeconds : kExpirySeconds);
      // The ad object is built inside the event, so until the completion runs the state has no
      // owner. It gets a weak pointer, so holding an ad does not keep the network alive.
      deliver(
          [net = weak_from_this(), state, completion] { completion(std::make_unique<Sim>(net, state), std::nullopt); });
    });
  }

  // Tells whether this ad is still usable, not whether show() will succeed: another ad on screen,
  // an app in the background or a drawn failure can still refuse it.
  bool can_show(const FullScreenState& s) const { return s.owner && !s.shown && clock() < s.expires_at; }

  // Only accepts or refuses; the ad comes up in the next frame_end(). Refusals are reported
  // through on_failed_to_open.
  void show(const std::shared_ptr<FullScreenState>& s, std::function<void(const AdReward&)> on_reward) {
    const bool reused = s->shown;
    // Marked before the checks, so a refused attempt uses the ad up as well: a second try reports
    // ad_reused whatever stopped the first.
    s->shown = true;
    std::optional<AdError> failure;
    if (reused) {
      failure = ad_error(AdErrorCode::ad_reused, "The ad has already been shown.");
    } else if (clock() >= s->expires_at) {
      failure = ad_error(AdErrorCode::not_ready, "The ad has expired.");
    } else if (app_state == AppState::background) {
      failure = ad_error(AdErrorCode::app_not_foreground, "The app is not in the foreground.");
    } else if (showing || opening) {
      // `opening` is tested too, otherwise two shows in one frame would both be accepted and the
      // second would replace the first.
      failure = ad_error(AdErrorCode::internal_error, "Another full-screen ad is already showing.");
    } else if (rng.value() < settings.fail_show) {
      failure = ad_error(AdErrorCode::internal_error, "The ad failed to show.");
    }
    if (failure) {
      emit_failed_to_open(s, *failure);
      return;
    }
    s->on_reward = std::move(on_reward);
    opening = s;
  }

  // Puts the accepted ad on screen. Formats without an introduction start playing at once, so
  // on_opened, on_impression and on_paid are queued in that order; a rewarded interstitial queues
  // on_opened now and the other two when its introduction ends.
  void open(const std::shared_ptr<FullScreenState>& s) {
    if (!s->owner) return;  // destroyed before it came up
    const bool intro = s->format == AdFormat::rewarded_interstitial;
    showing = Showing{s, intro, now(), now(), false, false};
    hold_game(true);
    ++shown[index_of(s->format)];
    sim_ads::let_go_of_the_game(world);
    sim_ads::FullScreenLook look;
    look.title = title_of(s->format);
    look.detail = fmt::format("A test ad of the simulated network\n{}\n{}", s->unit_id,
                              s->non_personalised ? "Non-personalised ad" : "Personalised ad");
    look.countdown = is_rewarded(s->format);
    look.intro = intro;
    layer.open_fullscreen(look);
    emit(s, &AdEvents::on_opened);
    if (!intro) begin_play();
  }

  // Reached from open() or from tick_showing() after an introduction, always with `showing` set.
  // An introduction that is skipped never gets here, so it brings no impression and no revenue.
  void begin_play() {
    showing->intro = false;
    showing->play_started = now();
    layer.set_intro(false);
    emit(showing->ad, &AdEvents::on_impression);
    emit_paid(showing->ad);
  }

  // Runs each frame while an ad is up, starting with the one it opened in. It takes the ad through
  // its introduction, then the close button and the reward, which have separate timers: if
  // close_after is shorter than reward_seconds, the player can close early and get no reward.
  void tick_showing() {
    if (!showing) return;
    Showing& s = *showing;
    if (!s.ad->owner) {  // destroyed while up: it goes without a word
      layer.close_fullscreen();
      showing.reset();
      hold_game(false);
      return;
    }
    const double t = now();
    if (s.intro) {
      // Rounding up keeps the count from reading 0 while time is left: with 3 seconds to wait and
      // 0.8 gone, 2.2 remain and the text says 3.
      const double left = settings.intro_seconds - (t - s.started);
      if (left > 0.0) {
        layer.set_intro(true, fmt::format("The ad starts in {}", static_cast<int>(std::ceil(left))));
        return;
      }
      begin_play();
    }
    if (!s.close_ready && t - s.play_started >= settings.close_after) {
      s.close_ready = true;
      layer.set_close_visible(true);
    }
    if (!is_rewarded(s.ad->format) || s.rewarded) return;
    const double left = settings.reward_seconds - (t - s.play_started);
    if (left > 0.0) {
      layer.set_countdown(fmt::format("Reward in {} s", static_cast<int>(std::ceil(left))));
      return;
    }
    // Set before queuing, so the reward is given once. The event holds the ad's state itself and
    // still arrives if the ad is closed in the meantime, provided the caller has not destroyed it.
    s.rewarded = true;
    layer.set_countdown("Reward earned");
    deliver([ad = s.ad] {
      if (!ad->owner || !ad->on_reward) return;
      const auto callback = ad->on_reward;
      callback(AdReward{"coins", 10.0});
    });
  }

  // The player closed it (or skipped the introduction).
  void end_showing() {
    // Copied first, because resetting `showing` drops its reference and on_closed still needs the
    // state.
    const std::shared_ptr<FullScreenState> ad = showing->ad;
    showing.reset();
    hold_game(false);
    // `showing` is now empty, so frame_begin() needs this to know that the keys of this frame
    // still belong to the ad.
    closed_in_frame = world.time().frame();
    layer.close_fullscreen();
    emit(ad, &AdEvents::on_closed);
  }

  // --- Banners ---
  BannerSize resolved_size(const BannerSize& requested) const {
    if (!requested.adaptive) return requested;
    // An anchored adaptive banner is as wide as asked (or the screen), and
    // as high as the network likes for that width: from 50 dp up to 90 dp
    // or 15% of the screen's height, whichever is less.
    const Vec2 screen = layer.screen_dp();
    BannerSize s = requested;
    s.width = requested.full_width ? static_cast<int>(screen.x) : std::min(requested.width, static_cast<int>(screen.x));
    // The outer max keeps the upper bound at 50 or more on very low screens; std::clamp needs its
    // bounds in order.
    const int tallest = std::max(50, std::min(90, static_cast<int>(std::lround(0.15 * screen.y))));
    s.height = std::clamp(static_cast<int>(std::lround(s.width / 6.4)), 50, tallest);
    return s;
  }

  // Brings the layer in line with the banner's state. It is called after each change to loading,
  // visibility or expansion, and hides the banner unless it is owned, loaded and visible.
  void draw_banner(const BannerData& b) {
    if (!b.owner || !b.loaded || !b.visible) {
      layer.hide_banner(b.id);
      return;
    }
    sim_ads::BannerLook look;
    look.id = b.id;
    look.position = b.position;
    look.expanded = b.expanded;
    look.size = Vec2(static_cast<float>(b.size.width), static_cast<float>(b.size.height));
    // An open banner grows to 250 dp or 60% of the screen's height, whichever is less, but never
    // below its own height: 250 on an 800 dp high screen, 216 on a 360 dp one. The caption keeps
    // the collapsed size.
    if (b.expanded) look.size.y = std::max(look.size.y, std::min(250.0f, 0.6f * layer.screen_dp().y));
    look.caption = fmt::format("Test banner {}x{}{}", b.size.width, b.size.height,
                               b.non_personalised ? " \u00b7 non-personalised" : "");
    layer.show_banner(look);
  }

  void load_banner(const std::shared_ptr<BannerData>& b, const AdRequest& request) {
    // Raised before the consent wait, so the latest load wins there too. Two loads made while
    // waiting get 1 and 2; on release the first no longer matches and is dropped, and the second
    // runs again as 3.
    const std::uint64_t generation = ++b->generation;
    if (wait_for_consent([this, b, generation, request] {
          // A later load of the same view replaces this one.
          if (b->owner && b->generation == generation) load_banner(b, request);
        }))
      return;
    const Outcome o = decide(AdFormat::banner, b->unit_id);
    const auto extra = [&](const char* key) {
      auto it = request.extras.find(key);
      return it == request.extras.end() ? std::optional<std::string>() : it->second;
    };
    const bool collapsible = extra("collapsible").has_value();
    const std::string request_id = extra("collapsible_request_id").value_or("");
    after(o.latency, [this, b, generation, o, collapsible, request_id] {
      // Tested again after the latency, since the view may have been destroyed or loaded anew
      // meanwhile. A replaced load reports neither success nor failure.
      if (!b->owner || b->generation != generation) return;
      if (o.kind == Outcome::Kind::error) {
        deliver([b, error = o.error] {
          if (!b->owner) return;
          const auto callback = b->owner->on_load_failed;
          if (callback) callback(error);
        });
        return;
      }
      b->loaded = true;
      b->impression_due = true;
      b->non_personalised = o.non_personalised;
      b->size = resolved_size(b->requested);
      // A collapsible banner opens once per request id; without one, every time.
      b->expanded = collapsible && (request_id.empty() || opened_collapsible.insert(request_id).second);
      draw_banner(*b);
      deliver([b] {
        if (!b->owner) return;
        const auto callback = b->owner->on_loaded;
        if (callback) callback();
      });
    });
  }

  void banner_event(const std::shared_ptr<BannerData>& b, Event which) {
    deliver([b, which] {
      if (!b->owner) return;
      const auto callback = b->owner->events.*which;
      if (callback) callback();
    });
  }

  // Callbacks are queued, not called, so one that destroys its view cannot change `banners` during
  // this loop.
  void tick_banners() {
    for (const auto& b : banners) {
      if (!b->loaded || !b->visible || !b->impression_due) continue;
      b->impression_due = false;
      ++shown[index_of(AdFormat::banner)];
      banner_event(b, &AdEvents::on_impression);
      deliver([b, value = paid_value(AdFormat::banner)] {
        if (!b->owner) return;
        const auto callback = b->owner->events.on_paid;
        if (callback) callback(value);
      });
    }
  }

  std::shared_ptr<BannerData> banner_by_id(int id) const {
    for (const auto& b : banners) {
      if (b->id == id) return b;
    }
    return nullptr;
  }
  std::shared_ptr<BannerData> banner_by_slot(int slot) const {
    std::shared_ptr<BannerData> found;
    // The list is in creation order, so running to the end leaves the latest match.
    for (const auto& b : banners) {
      if (b->owner && b->owner->slot == slot) found = b;  // the newest, should there be two
    }
    return found;
  }

  // Due work is moved out before any of it runs, so a task that calls after() does not disturb the
  // walk over `pending`; what it adds waits for a later frame. The small tolerance absorbs
  // rounding in the sum of time and latency.
  void run_due() {
    const double t = now();
    std::vector<Pending> due;
    for (auto it = pending.begin(); it != pending.end();) {
      if (it->due <= t + 1e-9) {
        due.push_back(std::move(*it));
        it = pending.erase(it);
      } else {
        ++it;
      }
    }
    std::sort(due.begin(), due.end(),
              [](const Pending& a, const Pending& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (Pending& p : due) p.run();
  }

  // The order matters. Released requests come before run_due(), so one without latency finishes in
  // the same frame; an accepted ad opens before it is ticked; and flush() comes last, so the game
  // hears this frame's events now. A show() called from one of those callbacks opens at the next
  // frame's end.
  void frame_end() {
    release_consent_waits();
    if (!pending.empty()) run_due();
    if (opening) {
      const auto s = std::move(opening);
      opening.reset();
      open(s);
    }
    tick_showing();
    if (!banners.empty()) tick_banners();
    layer.refresh();
    flush();
  }
};

// ---------------------------------------------------------------------------
// The caller's ads

namespace {

using Impl = SimAds::Impl;

// What the four full-screen formats share. The object registers itself as the state's owner and
// takes itself off when destroyed, while the state lives on for events already queued.
template <class Base>
class SimFullScreen : public Base {
 public:
  SimFullScreen(std::weak_ptr<Impl> net, std::shared_ptr<FullScreenState> state)
      : net_(std::move(net)), state_(std::move(state)) {
    state_->owner = this;
  }
  ~SimFullScreen() override { end(); }

  bool can_show() const override {
    const auto net = net_.lock();
    return net && net->can_show(*state_);
  }
  void destroy() override { end(); }
  const std::string& unit_id() const override { return state_->unit_id; }

 protected:
  void show_ad(std::function<void(const AdReward&)> on_reward) {
    // After destroy() a show is ignored, without a failure event; the same goes for a network that
    // has ended.
    if (!state_->owner) return;
    if (const auto net = net_.lock()) net->show(state_, std::move(on_reward));
  }

 private:
  void end() { state_->owner = nullptr; }

  std::weak_ptr<Impl> net_;
  std::shared_ptr<FullScreenState> state_;
};

class SimInterstitial final : public SimFullScreen<InterstitialAd> {
 public:
  using SimFullScreen::SimFullScreen;
  void show() override { show_ad({}); }
};
class SimRewarded final : public SimFullScreen<RewardedAd> {
 public:
  using SimFullScreen::SimFullScreen;
  void show(std::function<void(const AdReward&)> on_reward) override { show_ad(std::move(on_reward)); }
};
class SimRewardedInterstitial final : public SimFullScreen<RewardedInterstitialAd> {
 public:
  using SimFullScreen::SimFullScreen;
  void show(std::function<void(const AdReward&)> on_reward) override { show_ad(std::move(on_reward)); }
};
class SimAppOpen final : public SimFullScreen<AppOpenAd> {
 public:
  using SimFullScreen::SimFullScreen;
  void show() override { show_ad({}); }
};

// The caller's handle on a banner. Its data is shared with the network's list, which drops it on
// destroy(); queued events and loads under way keep the data alive but find no owner.
class SimBannerView final : public BannerView {
 public:
  SimBannerView(std::weak_ptr<Impl> net, std::shared_ptr<BannerData> data)
      : net_(std::move(net)), data_(std::move(data)) {
    data_->owner = this;
  }
  ~SimBannerView() override { SimBannerView::destroy(); }

  void load(const AdRequest& request) override {
    if (!data_->owner) return;
    if (const auto net = net_.lock()) net->load_banner(data_, request);
  }
  void show() override { set_visible(true); }
  void hide() override { set_visible(false); }
  void destroy() override {
    // Makes a second call, such as the destructor after an explicit destroy(), do nothing.
    if (!data_->owner) return;
    data_->owner = nullptr;
    if (const auto net = net_.lock()) {
      net->layer.remove_banner(data_->id);
      std::erase(net->banners, data_);
    }
  }
  BannerSize size() const override { return data_->size; }

 private:
  void set_visible(bool on) {
    if (!data_->owner) return;
    // Remembered even before an ad has loaded, so a view hidden early stays hidden when its ad
    // arrives.
    data_->visible = on;
    if (const auto net = net_.lock()) net->draw_banner(*data_);
  }

  std::weak_ptr<Impl> net_;
  std::shared_ptr<BannerData> data_;
};

}  // namespace

// ---------------------------------------------------------------------------
// SimAds

SimAds::SimAds(World& world, SimAdsSettings settings)
    : impl_(std::make_shared<Impl>(world, std::move(settings), *this)) {
  // The handlers hold a plain reference because the layer is a member of Impl and goes with it; a
  // shared pointer here would keep Impl alive for ever. Each handler checks the state again, so a
  // tap that no longer applies is ignored.
  Impl& n = *impl_;
  n.layer.on_close = [&n] {
    if (n.showing && n.showing->close_ready) n.end_showing();
  };
  n.layer.on_skip = [&n] {
    if (n.showing && n.showing->intro) n.end_showing();
  };
  n.layer.on_fullscreen_click = [&n] {
    if (n.showing && !n.showing->intro) n.emit(n.showing->ad, &AdEvents::on_clicked);
  };
  n.layer.on_banner_click = [&n](int id) {
    if (auto b = n.banner_by_id(id)) n.banner_event(b, &AdEvents::on_clicked);
  };
  n.layer.on_collapse = [&n](int id) {
    if (auto b = n.banner_by_id(id); b && b->expanded) {
      b->expanded = false;
      n.draw_banner(*b);
    }
  };
}

SimAds::~SimAds() {
  // Time is released first, since the world may go on without this network. Clearing `facade` and
  // the owners silences events already posted to the main thread.
  impl_->hold_game(false);
  impl_->facade = nullptr;
  // Ads and views still held by their owners see the network gone.
  for (const auto& b : impl_->banners) b->owner = nullptr;
}

void SimAds::set_ios_app_pause_on_background(bool pause) { impl_->ios_pause = pause; }
void SimAds::raise_ad_events_on_main_thread(bool on_main_thread) { impl_->main_thread_events = on_main_thread; }
void SimAds::set_request_configuration(const AdRequestConfiguration& configuration) {
  impl_->configuration = configuration;
}

void SimAds::initialize(std::function<void(const AdInitializationStatus*)> completion) {
  Impl& n = *impl_;
  // Drawn at the call, not when the delay ends, so the random sequence follows the order of the
  // calls.
  const bool fails = n.rng.value() < n.settings.init_fail;
  n.after(n.settings.init_seconds, [&n, fails, completion = std::move(completion)] {
    if (fails) {
      n.deliver([completion] { completion(nullptr); });
      return;
    }
    AdInitializationStatus status;
    status.adapters["SimulatedAdNetwork"] = AdInitializationStatus::Adapter{
        true, "The desktop's simulated network: test ads only.", n.settings.init_seconds};
    // The status lives in the event, so the pointer is valid only during the completion; a null
    // pointer means that initialisation failed.
    n.deliver([completion, status] { completion(&status); });
  });
}

// Nothing is requested or drawn until load(). The network keeps the shared data and the caller
// owns the view.
std::unique_ptr<BannerView> SimAds::create_banner(const std::string& unit_id, BannerSize size,
                                                  BannerPosition position) {
  auto data = std::make_shared<BannerData>();
  data->id = impl_->next_banner_id++;
  data->unit_id = unit_id;
  data->requested = size;
  data->size = size;
  if (size.adaptive) data->size.height = 0;  // known once loaded
  data->position = position;
  impl_->banners.push_back(data);
  return std::make_unique<SimBannerView>(impl_, data);
}

void SimAds::load_interstitial(const std::string& unit_id, const AdRequest&,
                               AdLoadCompletion<InterstitialAd> completion) {
  impl_->load_fullscreen<InterstitialAd, SimInterstitial>(AdFormat::interstitial, unit_id, std::move(completion));
}
void SimAds::load_rewarded(const std::string& unit_id, const AdRequest&, AdLoadCompletion<RewardedAd> completion) {
  impl_->load_fullscreen<RewardedAd, SimRewarded>(AdFormat::rewarded, unit_id, std::move(completion));
}
void SimAds::load_rewarded_interstitial(const std::string& unit_id, const AdRequest&,
                                        AdLoadCompletion<RewardedInterstitialAd> completion) {
  impl_->load_fullscreen<RewardedInterstitialAd, SimRewardedInterstitial>(AdFormat::rewarded_interstitial, unit_id,
                                                                          std::move(completion));
}
void SimAds::load_app_open(const std::string& unit_id, const AdRequest&, AdLoadCompletion<AppOpenAd> completion) {
  impl_->load_fullscreen<AppOpenAd, SimAppOpen>(AdFormat::app_open, unit_id, std::move(completion));
}

void SimAds::set_app_state(AppState state) {
  // The state changes at once, so a show() right after going to the background is refused, while
  // listeners hear of it with the frame's other events. The weak pointer covers an event that
  // outlives the network.
  impl_->app_state = state;
  impl_->deliver([net = std::weak_ptr<Impl>(impl_), state] {
    const auto n = net.lock();
    if (n && n->facade) n->facade->app_state_changed.invoke(state);
  });
}
AppState SimAds::app_state() const { return impl_->app_state; }
void SimAds::set_clock(std::function<double()> seconds) { impl_->clock = std::move(seconds); }
const SimAdsSettings& SimAds::settings() const { return impl_->settings; }
bool SimAds::events_on_main_thread() const { return impl_->main_thread_events; }
bool SimAds::ios_app_pause_on_background() const { return impl_->ios_pause; }
bool SimAds::holds_game_time() const { return impl_->holding_game; }
const AdRequestConfiguration& SimAds::request_configuration() const { return impl_->configuration; }

SimAds::BannerState SimAds::banner_state(int slot) const {
  const auto b = impl_->banner_by_slot(slot);
  if (!b) return BannerState::absent;
  // A view that has not loaded an ad yet also counts as hidden; absent means that no live view has
  // the slot.
  return b->loaded && b->visible ? BannerState::shown : BannerState::hidden;
}

std::vector<SimAds::BannerInfo> SimAds::banners() const {
  std::vector<BannerInfo> out;
  for (const auto& b : impl_->banners) {
    out.push_back(BannerInfo{b->owner ? b->owner->slot : -1, b->unit_id, b->position, b->size, b->loaded,
                             b->loaded && b->visible, b->expanded});
  }
  return out;
}

// An ad accepted by show() but still waiting for the frame's end does not count yet.
bool SimAds::fullscreen_shown() const { return impl_->showing.has_value(); }
std::optional<AdFormat> SimAds::fullscreen_format() const {
  if (!impl_->showing) return std::nullopt;
  return impl_->showing->ad->format;
}
bool SimAds::close_fullscreen() {
  // The same condition as the close button, so a caller cannot close the ad before close_after has
  // passed.
  if (!impl_->showing || !impl_->showing->close_ready) return false;
  impl_->end_showing();
  return true;
}
bool SimAds::skip_intro() {
  if (!impl_->showing || !impl_->showing->intro) return false;
  impl_->end_showing();
  return true;
}
bool SimAds::collapse_banner(int slot) {
  const auto b = impl_->banner_by_slot(slot);
  if (!b || !b->expanded) return false;
  // Goes through the tap's own handler, so both ways of collapsing do the same.
  impl_->layer.on_collapse(b->id);
  return true;
}
bool SimAds::covers_screen() const { return impl_->showing.has_value(); }
int SimAds::shown_count(AdFormat format) const { return impl_->shown[index_of(format)]; }
int SimAds::requests(AdFormat format) const { return impl_->requested[index_of(format)]; }
int SimAds::textures_made() const { return impl_->layer.textures_made(); }

void SimAds::frame_begin() {
  // Keys are withheld while an ad is up and for the rest of the frame in which one closed. The UI
  // handles the closing tap earlier in the same frame, so `showing` alone would already be empty
  // here.
  if (covers_screen() || impl_->closed_in_frame == impl_->world.time().frame()) impl_->world.input().withhold_keys();
}

void SimAds::frame_end() { impl_->frame_end(); }

}  // namespace engine
