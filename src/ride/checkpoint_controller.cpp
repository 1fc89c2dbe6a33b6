#include "ride/checkpoint_controller.h"

#include "game_flow/menu_manager.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/store.h"

#include <string>

void CheckPointController::on_trigger_enter(engine::Collider& other) {
  MenuManager* manager = MenuManager::Instance.get();
  if (!manager || manager->_Crashed || !other.object().compare_tag("Player")) return;

  if (auto* chime = object().get_component<engine::AudioSource>()) chime->set_enabled(true);
  if (engine::Object* unlit = object().child(1)) unlit->set_active(false);
  if (engine::Object* lit = object().child(0)) lit->set_active(true);

  // Every pass stores again: the latest pass of the latest checkpoint is
  // the one a restart resumes from.
  const std::string level = std::to_string(manager->_LevelNumber);
  store().set_string("CheckPoint" + level, object().name());
  store().set_float("CheckPointTime" + level, manager->_LevelTimer);
  store().save();
}
