/*
 * Sorts the rider's trigger contacts by tag into a finish, a crash or a scripted level event. A
 * finish sets the flag that silences this trigger, signals the game, takes control away and starts
 * finishcall, which plays out the chosen style over game time. Crashes go to the current bike,
 * reached through Motorcycle_Controller::Instance.
 */
#include "ride/body_trigger.h"

#include "platform/animation.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "ride/camera_controller.h"
#include "ride/motorcycle_controller.h"

namespace {

// The bike is live while it exists and has not crashed.
bool bike_live() {
  Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get();
  return bike && !bike->crash;
}

}  // namespace

void BodyTrigger::start() {
  finish = false;
  // The rider's own body must not set off its own trigger.
  engine::Object* parent = object().parent();
  if (!parent) return;
  auto* own = object().get_component<engine::Collider>();
  auto* parents = parent->get_component<engine::Collider>();
  if (own && parents && world().has_physics()) world().physics().ignore_collision(*own, *parents, true);
}

void BodyTrigger::on_trigger_enter(engine::Collider& other) {
  if (finish) return;
  engine::Object& hit = other.object();

  // With no live bike a Finish contact matches none of the later branches either, so a crashed
  // rider sliding over the line wins nothing.
  if (hit.compare_tag("Finish") && bike_live()) {
    // Set before the signal goes out, so that a contact arriving meanwhile can neither finish nor
    // crash the ride through this trigger.
    finish = true;
    on_finish_line.invoke();
    Motorcycle_Controller::Instance->isControllable = false;
    // The bike this rider belongs to: the controller in the trigger's own
    // top-level object.
    if (auto* own_bike = object().root().get_component_in_children<Motorcycle_Controller>(true)) {
      Motorcycle_Controller::lock_rotation(own_bike->rearWheel, true);
    }
    start_sequence("finishcall", finishcall());
  } else if (hit.compare_tag("Untagged") || hit.compare_tag("Ground")) {
    if (!bike_live()) return;
    log().info("Crashed with {}", hit.name());
    Motorcycle_Controller::Instance->Crashed();
  } else if (hit.compare_tag("AnimationOn")) {
    if (engine::Object* first = hit.child(0)) {
      if (auto* animation = first->get_component<engine::Animation>()) animation->set_enabled(true);
    }
  } else if (hit.compare_tag("RigidOn")) {
    if (engine::Object* first = hit.child(0)) {
      if (auto* body = first->get_component<engine::RigidBody>()) body->set_kinematic(false);
    }
  } else if (hit.compare_tag("DestroyObject")) {
    scene().destroy(hit);
  }
}

engine::Sequence BodyTrigger::finishcall() {
  if (finish_style == FinishStyle::parachute) {
    if (Motorcycle_Controller::Instance) Motorcycle_Controller::Instance->bodyfreezM1();
    co_return;
  }
  // Only the stop style goes on to raise on_finished.
  if (finish_style != FinishStyle::stop) co_return;

  if (engine::Object* camera = scene().find("PlayerCamera")) {
    if (auto* follow = camera->get_component<CameraController>()) follow->set_enabled(false);
  }
  co_await engine::wait_seconds(kStopFreezeSeconds);
  // Looked up again after the wait, because the bike may have gone during it.
  if (Motorcycle_Controller::Instance) Motorcycle_Controller::Instance->bodyfreez();
  co_await engine::wait_seconds(kStopFinishedSeconds);
  on_finished.invoke();
}
