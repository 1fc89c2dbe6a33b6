/*
 * Validates business and ad events and writes each accepted one to the shared AnalyticsRecord,
 * while a refused one leaves its warning in the log and the refusals. Both event methods follow
 * the same path: ready() stops them until initialize() has run, a static check returns the first
 * fault as finished text, and what passes is stored with the session and the clock's time. The
 * session number is set once by initialize(), counting on from the one kept in the record.
 */
#include "platform/local_analytics/local_game_analytics.h"

#include "platform/assert.h"
#include "platform/local_analytics/analytics_record.h"
#include "platform/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

namespace engine {
namespace {

std::size_t character_count(std::string_view text) {
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so the limits below are
  // in characters: "né" is three bytes but two characters.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool is_currency(std::string_view text) {
  // Only the form is tested, not whether the currency exists: "USD" and "XQZ" pass, "usd" and "US"
  // fail.
  return text.size() == 3 && std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The characters the SDK allows in the parts of an event id: letters,
// digits, white space (blank, tab, line feed, carriage return) and -_.()!?.
bool is_event_part_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '\t' ||
         c == '\n' || c == '\r' || std::string_view("-_.()!?").find(c) != std::string_view::npos;
}

std::optional<std::string> event_part_fault(std::string_view field, std::string_view text) {
  const std::size_t length = character_count(text);
  if (length == 0 || length > 64) {
    return fmt::format(
        "Validation fail - business event - {}: Cannot be (null), empty or above 64 characters. "
        "String: {}",
        field, text);
  }
  // Bytes of non-ASCII letters are not in the allowed set, so "café" passes the length test but
  // fails here.
  if (!std::all_of(text.begin(), text.end(), is_event_part_character)) {
    return fmt::format(
        "Validation fail - business event - {}: Cannot contain other characters than A-z, 0-9, "
        "-_., ()!?. String: {}",
        field, text);
  }
  return std::nullopt;
}

}  // namespace

LocalGameAnalytics::LocalGameAnalytics(std::shared_ptr<AnalyticsRecord> record, Log& log, std::function<double()> clock,
                                       Settings settings)
    : record_(std::move(record)), log_(log), clock_(std::move(clock)), settings_(settings) {
  MR_ASSERT(record_ != nullptr);
}

void LocalGameAnalytics::initialize() {
  // A second call leaves the session number and the record as they are.
  if (initialized_) {
    log_.warning("SDK already initialized. Can only be called once");
    return;
  }
  initialized_ = true;
  const std::string last = record_->setting(kService, "last_session").value_or("0");
  // With nothing stored, "0" gives session 1; with "7" stored, this run is 8. Writing it back at
  // once lets the next run count on even if this one ends early.
  session_ = std::strtoll(last.c_str(), nullptr, 10) + 1;
  record_->set_setting(kService, "last_session", std::to_string(session_));
}

void LocalGameAnalytics::request_tracking_authorization(TrackingPermissionListener& listener) {
  ++tracking_requests_;
  // The listener is answered inside the call and not kept here; initialize() need not have run.
  listener.on_tracking_permission(settings_.tracking_answer);
}

std::optional<std::string> LocalGameAnalytics::business_event_fault(std::string_view currency, std::int32_t amount,
                                                                    std::string_view item_type,
                                                                    std::string_view item_id,
                                                                    std::string_view cart_type) {
  // The tests run in a fixed order and the first failure is the only one reported: "usd" with an
  // amount of -5 yields the currency warning alone.
  if (!is_currency(currency)) {
    return fmt::format(
        "Validation fail - business event - currency: Cannot be (null) and need to be A-Z, 3 "
        "characters and in the standard at openexchangerates.org. Failed currency: {}",
        currency);
  }
  if (amount < 0) {
    return fmt::format("Validation fail - business event - amount. Cannot be less than 0. Failed amount: {}", amount);
  }
  // Unlike the item type and id, the cart type may be empty and hold any characters; 32 of them
  // still pass, 33 do not.
  if (character_count(cart_type) > 32) {
    return fmt::format("Validation fail - business event - cartType. Cannot be above 32 length. String: {}", cart_type);
  }
  if (auto fault = event_part_fault("itemType", item_type)) return fault;
  if (auto fault = event_part_fault("itemId", item_id)) return fault;
  return std::nullopt;
}

std::optional<std::string> LocalGameAnalytics::ad_event_fault(AdAction action, AdType type, std::string_view sdk_name,
                                                              std::string_view placement) {
  // Names are looked up rather than compared, so that a value cast from a
  // number outside the enumeration is refused too.
  if (ad_action_name(action) == "undefined")
    return "Validation fail - ad event - adAction: Ad action was unsupported value.";
  if (ad_type_name(type) == "undefined") return "Validation fail - ad event - adType: Ad type was unsupported value.";
  // Both texts must have content, but unlike the item type and id of a business event they may
  // hold any characters.
  const std::size_t sdk_length = character_count(sdk_name);
  if (sdk_length == 0 || sdk_length > 32) {
    return fmt::format("Validation fail - ad event - adSdkName: Cannot be (null), empty or above 32 length. String: {}",
                       sdk_name);
  }
  const std::size_t placement_length = character_count(placement);
  if (placement_length == 0 || placement_length > 64) {
    return fmt::format(
        "Validation fail - ad event - adPlacement: Cannot be (null), empty or above 64 length. String: {}", placement);
  }
  return std::nullopt;
}

bool LocalGameAnalytics::ready(std::string_view event_kind, std::string_view name) {
  if (initialized_) return true;
  // The kind is the wording for the warning, while the name is what the refusal is filed under,
  // hence "ad" beside "ads" in add_ad_event().
  const std::string warning = fmt::format("Could not add {} event: SDK is not initialized", event_kind);
  log_.warning(warning);
  refuse(name, warning);
  return false;
}

void LocalGameAnalytics::refuse(std::string_view name, std::string_view reason) {
  record_->add_refusal(
      RecordedRefusal{std::string(kService), std::string(name), std::string(reason), {}, clock_ ? clock_() : 0.0});
}

void LocalGameAnalytics::add_business_event(std::string_view currency, std::int32_t amount, std::string_view item_type,
                                            std::string_view item_id, std::string_view cart_type) {
  // Comes before validation, so an uninitialised service reports that alone, whatever the
  // arguments.
  if (!ready("business", "business")) return;
  if (auto fault = business_event_fault(currency, amount, item_type, item_id, cart_type)) {
    log_.warning(*fault);
    refuse("business", *fault);
    return;
  }
  RecordedEvent event(kService, "business");
  event.parameters["currency"] = currency;
  event.parameters["amount"] = amount;
  event.parameters["item_type"] = item_type;
  event.parameters["item_id"] = item_id;
  event.parameters["cart_type"] = cart_type;
  event.run_seconds = clock_ ? clock_() : 0.0;
  event.session = session_;
  record_->add_event(std::move(event));
}

void LocalGameAnalytics::add_ad_event(AdAction action, AdType type, std::string_view sdk_name,
                                      std::string_view placement) {
  if (!ready("ad", "ads")) return;
  if (auto fault = ad_event_fault(action, type, sdk_name, placement)) {
    log_.warning(*fault);
    refuse("ads", *fault);
    return;
  }
  RecordedEvent event(kService, "ads");
  // Stored as names rather than numbers; ad_event_fault() has ruled out "undefined" for both, so
  // neither field can hold it.
  event.parameters["action"] = ad_action_name(action);
  event.parameters["ad_type"] = ad_type_name(type);
  event.parameters["sdk_name"] = sdk_name;
  event.parameters["placement"] = placement;
  event.run_seconds = clock_ ? clock_() : 0.0;
  event.session = session_;
  record_->add_event(std::move(event));
}

}  // namespace engine
