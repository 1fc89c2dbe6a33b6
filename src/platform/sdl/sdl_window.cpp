#include "platform/sdl/sdl_window.h"

#include "platform/log.h"
#include "platform/quiet_stderr.h"
#include "platform/sdl/sdl_events.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

namespace engine {
namespace {

// The few GL queries the window makes itself, through SDL, so this backend
// needs no GL headers of its own.
constexpr unsigned kGlRenderer = 0x1F01;
constexpr unsigned kGlVersion = 0x1F02;
constexpr unsigned kGlContextProfileMask = 0x9126;
constexpr int kGlContextCoreProfileBit = 0x1;
using GetStringFn = const unsigned char* (*)(unsigned);
using GetIntegervFn = void (*)(unsigned, int*);

std::string gl_string(unsigned name) {
  auto get = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* s = get ? get(name) : nullptr;
  return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

GlContextInfo query_context(bool gles) {
  GlContextInfo info;
  info.gles = gles;
  info.version = gl_string(kGlVersion);
  info.renderer = gl_string(kGlRenderer);
  // "4.5 (Core Profile) Mesa 22.3.6" or "OpenGL ES 3.2 Mesa 22.3.6".
  std::string_view v = info.version;
  if (v.starts_with("OpenGL ES ")) v.remove_prefix(10);
  if (std::sscanf(std::string(v).c_str(), "%d.%d", &info.major, &info.minor) != 2) info.major = info.minor = 0;
  if (!gles && (info.major > 3 || (info.major == 3 && info.minor >= 2))) {
    auto get = reinterpret_cast<GetIntegervFn>(SDL_GL_GetProcAddress("glGetIntegerv"));
    int mask = 0;
    if (get) get(kGlContextProfileMask, &mask);
    info.core_profile = (mask & kGlContextCoreProfileBit) != 0;
  }
  return info;
}

}  // namespace

struct SdlWindow::Data {
  explicit Data(Log& log) : events(&log) {}
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool pads_on = false;
  bool vsync = false;
  Uint64 paced_frame_ticks = 0;  // vsync wanted but refused: our own wait, in counter ticks
  Uint64 last_present = 0;
  GlContextInfo info;
  sdl::EventMapper events;
};

SdlWindow::SdlWindow(World& world) : d_(std::make_unique<Data>(world.log())), world_(world) {}

std::unique_ptr<SdlWindow> SdlWindow::open(World& world, const WindowSettings& settings) {
  Log& log = world.log();
  // On a phone the back button should reach the game as a key.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  auto no_display = [&](std::string_view why) {
    log.error(
        "no display to open the game's window on ({}); run with --headless, or under Xvfb: "
        "Xvfb :99 & DISPLAY=:99 moto-ridge",
        why);
  };
  bool started = false;
  {
    // Video drivers that find no display of theirs say so on standard
    // error; the game says it once, below.
    QuietStderr quiet;
    started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  }
  if (!started) {
    no_display(SDL_GetError());
    return nullptr;
  }
  // Without a display SDL falls back to drawing off screen, which nobody
  // would see; only someone who asks for that driver by name gets it.
  const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    no_display("none found");
    return nullptr;
  }
  std::unique_ptr<SdlWindow> w(new SdlWindow(world));
  Data& d = *w->d_;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    d.pads_on = true;
  } else {
    log.warning("no gamepads: {}", SDL_GetError());
  }

  SDL_GL_ResetAttributes();
  if (settings.gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  // The renderer draws a multisampled frame into its own framebuffer and
  // copies it here; a frame without multisampling it draws here directly,
  // which needs a depth buffer.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

  const char* api = settings.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  d.window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                              settings.height, flags);
  if (!d.window) {
    log.error("cannot open a {}x{} window with {}: {}", settings.width, settings.height, api, SDL_GetError());
    return nullptr;
  }
  d.context = SDL_GL_CreateContext(d.window);
  if (!d.context) {
    log.error("cannot create an {} context: {}", api, SDL_GetError());
    return nullptr;
  }
  SDL_GL_MakeCurrent(d.window, d.context);
  d.vsync = SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0) == 0 && settings.vsync;
  if (settings.vsync && !d.vsync) {
    // Without the driver's wait the game would draw as fast as it can and
    // burn the machine; it waits out the display's refresh itself.
    SDL_DisplayMode mode{};
    const int hz = SDL_GetWindowDisplayMode(d.window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    d.paced_frame_ticks = SDL_GetPerformanceFrequency() / static_cast<Uint64>(hz);
    log.info("the driver does not wait for the display: frames are paced at {} Hz", hz);
  }
  d.info = query_context(settings.gles);
  log.info("window {}x{}, {} on {}", w->size().x, w->size().y, d.info.version, d.info.renderer);

  return w;
}

SdlWindow::~SdlWindow() {
  d_->events.close_all();
  if (d_->context) SDL_GL_DeleteContext(d_->context);
  if (d_->window) SDL_DestroyWindow(d_->window);
  if (d_->pads_on) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::poll_events(Input& input) {
  glm::ivec2 units;
  SDL_GetWindowSize(d_->window, &units.x, &units.y);
  d_->events.set_geometry(units, size());
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    const auto app = d_->events.handle(e, input);
    if (!app) continue;
    emit(*app);
    if (*app == AppEvent::quit) world_.request_quit();
  }
}

void SdlWindow::present() {
  SDL_GL_SwapWindow(d_->window);
  if (!d_->paced_frame_ticks) return;
  const Uint64 now = SDL_GetPerformanceCounter();
  const Uint64 due = d_->last_present + d_->paced_frame_ticks;
  if (d_->last_present && now < due) {
    const Uint64 ms = (due - now) * 1000 / SDL_GetPerformanceFrequency();
    if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
  }
  // A frame that ran late starts the count afresh rather than hurrying the next.
  d_->last_present = (d_->last_present && now < due + d_->paced_frame_ticks) ? due : SDL_GetPerformanceCounter();
}

glm::ivec2 SdlWindow::size() const {
  glm::ivec2 s{0, 0};
  SDL_GL_GetDrawableSize(d_->window, &s.x, &s.y);
  return s;
}

const GlContextInfo& SdlWindow::context() const { return d_->info; }
bool SdlWindow::in_background() const { return d_->events.away(); }
int SdlWindow::gamepads() const { return d_->events.gamepads(); }
bool SdlWindow::vsync() const { return d_->vsync; }

}  // namespace engine
