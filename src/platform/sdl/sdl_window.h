// The game's window: an SDL2 window with an OpenGL 3.3 core or OpenGL ES 3.0
// context. It turns SDL's events into Input (keys, mouse and touch pointers,
// gamepads) and into app events (background, foreground, quit), and shows
// each frame the renderer drew.
//
// Installed into a world as its Window (World::install_service<Window>) when
// the game is not headless. The GL context it creates is current on the main
// thread for the window's whole life, so the GL renderer must be destroyed
// before it (the world destroys its systems in reverse install order; install
// the window first).
#pragma once

#include "platform/window.h"

#include <memory>
#include <string>

namespace engine {

struct WindowSettings {
  int width = 1280;  ///< window size in screen units (ignored in fullscreen)
  int height = 720;
  bool fullscreen = false;  ///< desktop-sized borderless fullscreen
  bool gles = false;        ///< OpenGL ES 3.0 instead of OpenGL 3.3 core
  bool vsync = true;        ///< wait for the display's refresh on present
  std::string title = "Moto Ridge";
};

/// What the driver actually gave us.
struct GlContextInfo {
  bool gles = false;          ///< an OpenGL ES context
  bool core_profile = false;  ///< desktop GL core profile
  int major = 0;              ///< context version
  int minor = 0;
  std::string renderer;  ///< GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)"
  std::string version;   ///< GL_VERSION as the driver writes it
};

class SdlWindow : public Window {
 public:
  /// Opens the window and makes its context current. On failure returns
  /// nullptr after one error line on the world's log (no display: the line
  /// suggests --headless or Xvfb).
  static std::unique_ptr<SdlWindow> open(World& world, const WindowSettings& settings = {});
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  void poll_events(Input& input) override;
  void present() override;
  /// Drawable size in pixels (differs from the window's screen units on
  /// high-density displays); pointer positions use the same pixels.
  glm::ivec2 size() const override;

  const GlContextInfo& context() const;
  /// True while the player is away: focus lost, minimised or sent to the
  /// background by the system.
  bool in_background() const;
  /// Number of gamepads open now.
  int gamepads() const;
  /// Whether present() waits for the display (the driver may refuse).
  bool vsync() const;

 private:
  struct Data;
  explicit SdlWindow(World& world);
  std::unique_ptr<Data> d_;
  World& world_;
};

}  // namespace engine
