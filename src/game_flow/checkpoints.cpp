// The current level's checkpoint in the store: saved when the bike passes
// one, deleted when the level is done with.
#include "game_flow/checkpoint_keys.h"
#include "game_flow/menu_manager.h"
#include "platform/store.h"

void MenuManager::DeleteCheckpoint() {
  _DeathCount = 0;
  engine::Store& s = store();
  for (std::string_view unused : checkpoint_keys::kOnlyDeleted) s.remove(unused);
  s.remove(checkpoint_keys::name(_LevelNumber));
  s.remove(checkpoint_keys::time(_LevelNumber));
  s.save();
}

void MenuManager::save_checkpoint(const std::string& name) {
  engine::Store& s = store();
  s.set_string(checkpoint_keys::name(_LevelNumber), name);
  s.set_float(checkpoint_keys::time(_LevelNumber), _LevelTimer);
  s.save();
}
