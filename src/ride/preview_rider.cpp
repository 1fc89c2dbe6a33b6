/*
 * Polls the controls each update and copies them into the current bike's flags, which the bike's
 * own physics step turns into motion.
 */
#include "ride/preview_rider.h"

#include "platform/world.h"
#include "ride/motorcycle_controller.h"

void PreviewRider::hold(Control control, bool down) {
  Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get();
  if (!bike) return;
  switch (control) {
    case Control::accelerate: bike->accelerate = down; break;
    case Control::brake: bike->brake = down; break;
    case Control::back: bike->left = bike->leftORright = down; break;
    case Control::forward: bike->right = bike->leftORright = down; break;
    case Control::jump: bike->jump = down; break;
  }
}

void PreviewRider::update() {
  controls_.read(input());
  const struct {
    const ride::ControlReading& reading;
    Control control;
  } table[] = {{controls_.accelerate, Control::accelerate},
               {controls_.brake, Control::brake},
               {controls_.back, Control::back},
               {controls_.forward, Control::forward}};
  for (const auto& c : table) {
    // Release is tested first, so it wins over held. With neither, the flag is left alone, which
    // lets a button pressed through hold() stay down.
    if (c.reading.released) {
      hold(c.control, false);
    } else if (c.reading.held) {
      hold(c.control, true);
    }
  }
  // Only ever set here: the bike's physics step clears jump once it has used it.
  if (controls_.jump) hold(Control::jump, true);
  if (controls_.restart) scene().load(scene().active_scene_name());
}
