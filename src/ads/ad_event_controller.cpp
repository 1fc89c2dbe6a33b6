/*
 * Turns the component's enable and disable callbacks into runs of the scene's action lists, both
 * through one helper.
 */
#include "ads/ad_event_controller.h"

#include "platform/log.h"

namespace {

// A copy is fired: an action may change the list it came from (or hide the
// object again).
void fire(std::vector<AdEventController::Action> actions) {
  // The by-value parameter makes the copy, so clearing or growing onEnable inside an action leaves
  // this loop's iterators valid; an action added meanwhile waits for the next enable.
  for (const AdEventController::Action& action : actions) {
    // Calling an empty std::function throws std::bad_function_call, so an unfilled entry is
    // skipped and later ones still run.
    if (action) action();
  }
}

}  // namespace

void AdEventController::on_enable() { fire(onEnable); }
void AdEventController::on_disable() { fire(onDisable); }

// The hooks are non-static, so an Action needs a callable that holds the controller.
void AdEventController::Show_SimpleBanner_Top() { log().info("Show_SimpleBanner_Top"); }
void AdEventController::Show_SimpleBanner_TopRight() { log().info("Show_SimpleBanner_TopRight"); }
void AdEventController::Show_SimpleBanner_TopLeft() { log().info("Show_SimpleBanner_TopLeft"); }
void AdEventController::Hide_SimpleBanner_Top() { log().info("Hide_SimpleBanner_Top"); }
void AdEventController::Hide_SimpleBanner_TopRight() { log().info("Hide_SimpleBanner_TopRight"); }
void AdEventController::Hide_SimpleBanner_TopLeft() { log().info("Hide_SimpleBanner_TopLeft"); }
void AdEventController::Show_MrectBanner_BottomLeft() { log().info("Show_MrectBanner_BottomLeft"); }
void AdEventController::Hide_MrectBanner_BottomLeft() { log().info("Hide_MrectBanner_BottomLeft"); }
