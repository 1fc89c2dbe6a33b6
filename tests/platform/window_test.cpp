// The real window: its GL contexts, and SDL's events as the game hears them.
// Needs a display; skips without one.
#include "support/windowed_world.h"

#include "platform/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::AppEvent;
using engine::Key;
using testing_support::WindowedWorld;

#define SKIP_WITHOUT_DISPLAY() \
  if (!testing_support::display_available()) GTEST_SKIP() << "no display (scripts/test starts Xvfb)"

TEST(Window, OpensAt1280x720WithOpenGl33Core) {
  SKIP_WITHOUT_DISPLAY();
  WindowedWorld w;
  ASSERT_TRUE(w.ok());
  const engine::GlContextInfo& gl = w.window().context();
  EXPECT_FALSE(gl.gles);
  EXPECT_TRUE(gl.core_profile) << gl.version;
  EXPECT_GE(gl.major * 10 + gl.minor, 33) << gl.version;
  EXPECT_EQ(w.window().size(), glm::ivec2(1280, 720));
  EXPECT_EQ(w->renderer().viewport(), glm::ivec2(1280, 720));
  EXPECT_STREQ(SDL_GetWindowTitle(SDL_GL_GetCurrentWindow()), "Moto Ridge");
  w.frames(3);
  EXPECT_EQ(w->log().count(engine::LogLevel::error), 0u);
}

TEST(Window, OpensWithOpenGlEs30) {
  SKIP_WITHOUT_DISPLAY();
  WindowedWorld w(/*gles=*/true);
  ASSERT_TRUE(w.ok());
  const engine::GlContextInfo& gl = w.window().context();
  EXPECT_TRUE(gl.gles);
  EXPECT_TRUE(w.renderer().gles());
  EXPECT_GE(gl.major * 10 + gl.minor, 30) << gl.version;
  EXPECT_EQ(w.window().size(), glm::ivec2(1280, 720));
  w.frames(3);
  EXPECT_EQ(w->log().count(engine::LogLevel::error), 0u);
}

TEST(Window, DrawsAtTheNewSizeAfterAResize) {
  SKIP_WITHOUT_DISPLAY();
  WindowedWorld w;
  ASSERT_TRUE(w.ok());
  w.frames(1);
  SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 800, 600);
  w.frames(2);
  EXPECT_EQ(w->renderer().viewport(), glm::ivec2(800, 600));
  const engine::FrameImage frame = w.renderer().read_last_frame();
  EXPECT_EQ(frame.width, 800);
  EXPECT_EQ(frame.height, 600);
}

// Events pushed into SDL's queue reach the game through the window. (How
// each event maps is tested on the mapper itself, apart from the focus
// changes of a shared display.)
class WindowEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_DISPLAY();
    w_ = std::make_unique<WindowedWorld>();
    ASSERT_TRUE(w_->ok());
    w_->window().on_app_event([this](AppEvent e) { app_events_.push_back(e); });
    w_->frames(2);  // whatever the window system says on opening
    app_events_.clear();
  }
  std::unique_ptr<WindowedWorld> w_;
  std::vector<AppEvent> app_events_;
};

TEST_F(WindowEvents, KeysAndPointersReachTheInput) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = SDL_SCANCODE_UP;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 100;
  e.button.y = 200;
  SDL_PushEvent(&e);
  // What the game's components see during the frame.
  bool up_went_down = false;
  std::vector<engine::Pointer> pointers;
  (*w_)->add_frame_hook([&] {
    up_went_down = up_went_down || (*w_)->input().went_down(Key::up);
    if (pointers.empty()) pointers = (*w_)->input().pointers();
  });
  w_->frames(1);
  EXPECT_TRUE(up_went_down);
  ASSERT_EQ(pointers.size(), 1u);
  EXPECT_TRUE(pointers[0].went_down);
  EXPECT_EQ(pointers[0].position, engine::Vec2(100, 200));
}

TEST_F(WindowEvents, ClosingTheWindowQuits) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  w_->frames(1);
  EXPECT_TRUE((*w_)->quit_requested());
  EXPECT_EQ(app_events_, std::vector<AppEvent>{AppEvent::quit});
}

}  // namespace
