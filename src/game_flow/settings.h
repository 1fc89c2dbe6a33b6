// The addresses the menu's buttons open, kept in one place.
#pragma once

#include <string_view>

namespace settings {

/// The game's page in the app store (the "rate" button).
inline constexpr std::string_view kStorePageUrl = "https://play.google.com/store/apps/details?id=com.motoridge.game";
/// The privacy policy (the "privacypolicy" button).
inline constexpr std::string_view kPrivacyPolicyUrl = "https://motoridge.example.com/privacy";

}  // namespace settings
