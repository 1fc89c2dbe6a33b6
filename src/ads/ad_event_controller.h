// AdEventController: lets a screen take part in advertising without code of
// its own. The scene fills two lists of actions: `onEnable` fires each time
// the component's object is shown (or the component enabled), `onDisable`
// each time it is hidden (or disabled), so a screen that comes and goes
// fires them every time. The eight banner hooks are targets for those lists;
// each only writes its own name to the log.
#pragma once

#include "platform/scene.h"

#include <functional>
#include <vector>

class AdEventController : public engine::Component {
 public:
  /// A parameterless action; the scene owns what it captures.
  using Action = std::function<void()>;

  std::vector<Action> onEnable;   ///< scene: fired, in order, each time it is enabled
  std::vector<Action> onDisable;  ///< scene: fired, in order, each time it is disabled

  void on_enable() override;   ///< fires onEnable
  void on_disable() override;  ///< fires onDisable

  // Banner hooks: each logs its own name at information level.
  void Show_SimpleBanner_Top();
  void Show_SimpleBanner_TopRight();
  void Show_SimpleBanner_TopLeft();
  void Hide_SimpleBanner_Top();
  void Hide_SimpleBanner_TopRight();
  void Hide_SimpleBanner_TopLeft();
  void Show_MrectBanner_BottomLeft();
  void Hide_MrectBanner_BottomLeft();
};
