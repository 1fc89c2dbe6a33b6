/*
 * Builds the one-line text of an ad error and the printable name of an app state.
 */
#include "platform/ads_sdk.h"

#include <fmt/format.h>

namespace engine {

std::string AdError::text() const { return fmt::format("Code: {}, Message: {}, Domain: {}", code, message, domain); }

const char* app_state_name(AppState state) { return state == AppState::foreground ? "Foreground" : "Background"; }

}  // namespace engine
