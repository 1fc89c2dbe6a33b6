// The test-script commands that see what the simulated ad network draws.
#pragma once

namespace engine {

class ScriptRunner;

/// Adds the ad network's script commands to `runner`:
///   expect banner N shown|hidden|absent   the banner view of the game's slot N
///                                         (BannerView::slot), as drawn
///   expect fullscreen shown|hidden        a full-screen ad is up, or not
///   app background|foreground             the game leaves or comes back
/// The close button is pressed with the UI's "click AdClose".
void add_ad_script_commands(ScriptRunner& runner);

}  // namespace engine
