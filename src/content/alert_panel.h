// The alert panel's objects, and a small scene that shows its four forms.
#pragma once

#include "alerts/alert_message.h"
#include "platform/scene.h"

namespace content {

/// Builds the alert panel as the last child of `canvas` (an object with a
/// UiCanvas; a UiRect is added if it has none), so it draws over every
/// screen, and returns its AlertMessage. Objects are named after the
/// component's fields: "AlertMessage" (the holder, always shown) with
/// "alertPanel" (hidden until an alert shows), "dialogueBoxRect",
/// "titleBoxRect", "titleText", "messageText", "yesButton", "noButton" and
/// "okayButton". Runs in one scene batch, so the component's hooks see a
/// finished panel.
AlertMessage& build_alert_panel(engine::Object& canvas);

/// "AlertDemo": a canvas with the panel, showing the plain, OK, Yes/No and
/// self-hiding forms one after another, each when the one before is closed.
/// It logs "alert demo: ..." as each form shows and as Yes or No is chosen.
engine::SceneDefinition alert_demo_scene();

}  // namespace content
