// A headless world with a canvas and a window of any size, and helpers that
// build UI elements and move pointers the way a player's fingers would.
#pragma once

#include "platform/ui.h"
#include "platform/window.h"
#include "support/headless_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui_testing {

using engine::Object;
using engine::Vec2;
using engine::Vec4;

// A window that is only a size: lets a headless world lay out as if it
// were a phone or a desktop monitor.
class SizedWindow : public engine::Window {
 public:
  glm::ivec2 pixels{1280, 720};
  void poll_events(engine::Input&) override {}
  void present() override {}
  glm::ivec2 size() const override { return pixels; }
};

struct UiFixture : testing::Test {
  UiFixture() {
    window = &world.install_service<engine::Window>(std::make_unique<SizedWindow>());
    world.renderer().set_collect_overlay(true);  // the tests read what would be drawn
    canvas_object = &world.scene().create("Canvas");
    canvas = &canvas_object->add_component<engine::UiCanvas>();
    canvas_object->add_component<engine::UiRect>();
    // Input is fed after the frame has begun, as the window does.
    world.add_frame_hook([this] {
      for (auto& feed : pending_input) feed();
      pending_input.clear();
    });
  }

  void set_window(int w, int h) { window->pixels = {w, h}; }

  /// An object with a rectangle under `parent` (the canvas by default).
  Object& rect(const std::string& name, Vec2 anchor, Vec2 size, Vec2 offset = Vec2(0.0f), Object* parent = nullptr) {
    Object& o = world.scene().create(name, parent ? parent : canvas_object);
    o.add_component<engine::UiRect>().place(anchor, size, offset);
    return o;
  }
  Object& image(const std::string& name, Vec2 anchor, Vec2 size, Vec2 offset = Vec2(0.0f), Object* parent = nullptr) {
    Object& o = rect(name, anchor, size, offset, parent);
    o.add_component<engine::UiImage>();
    return o;
  }
  /// A button whose events are written into `events` as "NAME press" etc.
  engine::UiButton& button(const std::string& name, Vec2 anchor, Vec2 size, Vec2 offset = Vec2(0.0f),
                           Object* parent = nullptr) {
    Object& o = image(name, anchor, size, offset, parent);
    auto& b = o.add_component<engine::UiButton>();
    b.on_press.add([this, name] { events.push_back(name + " press"); });
    b.on_release.add([this, name] { events.push_back(name + " release"); });
    b.on_click.add([this, name] { events.push_back(name + " click"); });
    return b;
  }

  /// Window pixels of a canvas point.
  Vec2 px(Vec2 canvas_point) const { return ui.to_window(*canvas, canvas_point); }
  Vec2 centre_px(const Object& o) const { return px(o.get_component<engine::UiRect>()->box().centre()); }

  // Pointers act in the next frame, as input from the window would.
  void down(std::int64_t id, Vec2 at) {
    pending_input.push_back([this, id, at] { world.input().pointer_down(id, at); });
    hw.frames(1);
  }
  void up(std::int64_t id, Vec2 at) {
    pending_input.push_back([this, id, at] { world.input().pointer_up(id, at); });
    hw.frames(1);
  }
  void tap(Vec2 at) {
    down(0, at);
    up(0, at);
  }

  /// The UI's quads of the last frame.
  const std::vector<engine::OverlayQuad>& quads() { return world.renderer().overlay().quads; }

  // Declared before the world, which may still write events as it closes.
  std::vector<std::string> events;
  std::vector<std::function<void()>> pending_input;

  testing_support::HeadlessWorld hw;
  engine::World& world = hw.world();
  engine::Ui& ui = world.ui();
  SizedWindow* window = nullptr;
  Object* canvas_object = nullptr;
  engine::UiCanvas* canvas = nullptr;
};

}  // namespace ui_testing
