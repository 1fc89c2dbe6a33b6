// LevelButtonScript: one button of a level-select screen. A locked level
// shows the lock picture; an unlocked one shows its number within the mode
// (modes::number_within_mode), the stars and the best time stored for it,
// and starts the level when pressed.
#pragma once

#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"

#include <vector>

class LevelButtonScript : public engine::Component {
 public:
  int LevelName = 0;                       ///< the level number (global numbering)
  bool LevelLocked = true;                 ///< the level may not be played yet
  engine::TextureRef unlockimg;            ///< scene: picture of an unlocked button
  engine::TextureRef lockimg;              ///< scene: picture of a locked button
  engine::Ref<engine::UiText> _Text;       ///< the button's label, taken when the number is set
  engine::ObjectRef _Medals;               ///< scene: the stars and best time, shown on an open level only
  std::vector<engine::ObjectRef> stars;    ///< scene: the lit stars, first to third
  engine::Ref<engine::UiText> _BestLabel;  ///< scene: the best time, empty before a first finish

  /// Sets the button up for `levelNumber` from the stored unlock values.
  void SetLevelNumber(int levelNumber);
  /// The press: the click, then the level if it is unlocked.
  void LoadLevel();
};
