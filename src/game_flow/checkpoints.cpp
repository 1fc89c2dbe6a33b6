// The current level's checkpoint in the store: saved when the bike passes
// one, deleted when the level is done with.
#include "game_flow/menu_manager.h"
#include "platform/store.h"

void MenuManager::DeleteCheckpoint() {
  _DeathCount = 0;
  engine::Store& s = store();
  for (const char* unused : {"recording distance", "recording", "currentTime"}) s.remove(unused);
  const std::string level = std::to_string(_LevelNumber);
  s.remove("CheckPoint" + level);
  s.remove("CheckPointTime" + level);
  s.save();
}

void MenuManager::save_checkpoint(const std::string& name) {
  const std::string level = std::to_string(_LevelNumber);
  engine::Store& s = store();
  s.set_string("CheckPoint" + level, name);
  s.set_float("CheckPointTime" + level, _LevelTimer);
  s.save();
}
