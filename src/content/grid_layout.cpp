/*
 * Gathers the active children that have a rectangle and sets their anchors, size and offset afresh
 * on each pass, so the rest close up when one is hidden or destroyed.
 */
#include "content/grid_layout.h"

#include "platform/ui.h"

#include <algorithm>

namespace content {

void GridLayout::arrange() {
  std::vector<engine::UiRect*> cells;
  for (engine::Object* child : object().children()) {
    if (child->destroying() || !child->active_self()) continue;
    if (auto* rect = child->get_component<engine::UiRect>()) cells.push_back(rect);
  }
  if (cells.empty()) return;
  const int count = static_cast<int>(cells.size());
  // Fewer children than columns narrow the grid, so it stays centred; the minimum of 1 keeps the
  // divisions below valid.
  const int cols = std::max(1, std::min(columns, count));
  // Rounds up: 7 cells in 5 columns make 2 rows.
  const int rows = (count + cols - 1) / cols;
  const engine::Vec2 total(static_cast<float>(cols) * cell.x + static_cast<float>(cols - 1) * spacing.x,
                           static_cast<float>(rows) * cell.y + static_cast<float>(rows - 1) * spacing.y);
  for (int i = 0; i < count; ++i) {
    const int row = i / cols;
    const int col = i % cols;
    engine::UiRect& r = *cells[static_cast<std::size_t>(i)];
    r.anchor_min = r.anchor_max = engine::Vec2(0.5f);
    r.pivot = engine::Vec2(0.0f);
    r.size_delta = cell;
    r.anchored_position = engine::Vec2(-total.x * 0.5f + static_cast<float>(col) * (cell.x + spacing.x),
                                       -total.y * 0.5f + static_cast<float>(row) * (cell.y + spacing.y));
  }
}

}  // namespace content
