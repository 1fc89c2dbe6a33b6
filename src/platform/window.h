// The window the game draws into, and the app's lifecycle.
//
// Headless worlds have none. The SDL backend (platform/sdl/) opens a real one.
#pragma once

#include "platform/math.h"
#include "platform/world.h"

#include <functional>
#include <vector>

namespace engine {

/// What the app hears from the system about its own life.
enum class AppEvent {
  background,  ///< focus lost or minimised: the player is away
  foreground,  ///< focus back or restored
  quit,        ///< the window was closed
};

class Window : public System {
 public:
  /// Found through the world's registry (World::install_service<Window>).
  using ServiceInterface = Window;
  /// Step 1: turns the system's events into input and app events.
  virtual void poll_events(Input& input) = 0;
  /// End of step 7: shows the frame just drawn.
  virtual void present() = 0;
  /// Size of the drawable area in pixels.
  virtual glm::ivec2 size() const = 0;

  /// Adds a listener of app events; listeners live as long as the window.
  void on_app_event(std::function<void(AppEvent)> listener) { listeners_.push_back(std::move(listener)); }

 protected:
  void emit(AppEvent event) {
    for (auto& l : listeners_) l(event);
  }

 private:
  std::vector<std::function<void(AppEvent)>> listeners_;
};

}  // namespace engine
