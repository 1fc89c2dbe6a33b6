// Deleting the current level's checkpoint.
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
