// GridLayout: places its object's children in a grid of fixed cells, row by
// row from the top left, centred in the object's rectangle (the level-select
// buttons, however many a mode has).
#pragma once

#include "platform/math.h"
#include "platform/scene.h"

namespace content {

class GridLayout : public engine::Component {
 public:
  engine::Vec2 cell{120.0f, 120.0f};   ///< canvas units
  engine::Vec2 spacing{24.0f, 24.0f};  ///< canvas units between cells
  int columns = 5;

  void late_update() override { arrange(); }
  /// Places the children now.
  void arrange();
};

}  // namespace content
