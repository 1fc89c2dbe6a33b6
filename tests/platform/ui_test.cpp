#include "support/ui_fixture.h"

#include <cmath>

namespace {

using engine::Object;
using engine::UiBox;
using engine::Vec2;
using engine::Vec4;
using ui_testing::UiFixture;

using Events = std::vector<std::string>;

// --- Layout --------------------------------------------------------------------

TEST_F(UiFixture, CanvasScalesToEveryWindowAndKeepsAnchoredElementsOnScreen) {
  struct Case {
    int w, h;
    float scale;
  };
  const Case cases[] = {
      {1280, 720, 1.0f},
      {1920, 1080, 1.5f},
      {800, 600, std::sqrt(800.0f / 1280.0f * 600.0f / 720.0f)},
      {2400, 1080, std::sqrt(2400.0f / 1280.0f * 1080.0f / 720.0f)},  // a phone held sideways
  };
  auto& corner = rect("Corner", {1, 1}, {200, 80}, {-20, -20});
  auto& centred = rect("Centred", {0.5f, 0.5f}, {400, 200});
  auto& fill = world.scene().create("Fill", canvas_object);
  fill.add_component<engine::UiRect>().stretch(10);

  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    set_window(c.w, c.h);
    const Vec2 window(static_cast<float>(c.w), static_cast<float>(c.h));
    EXPECT_NEAR(canvas->scale(), c.scale, 1e-5f);
    EXPECT_NEAR(canvas->size().x * c.scale, window.x, 0.01f);
    EXPECT_NEAR(canvas->size().y * c.scale, window.y, 0.01f);

    // The corner element keeps its margin from the bottom-right corner.
    const UiBox b = corner.get_component<engine::UiRect>()->box();
    EXPECT_NEAR(px(b.max).x, window.x - 20 * c.scale, 0.01f);
    EXPECT_NEAR(px(b.max).y, window.y - 20 * c.scale, 0.01f);
    EXPECT_NEAR(px(b.size()).x, 200 * c.scale, 0.01f);
    EXPECT_GE(px(b.min).x, 0.0f);
    EXPECT_GE(px(b.min).y, 0.0f);

    EXPECT_NEAR(centre_px(centred).x, window.x / 2, 0.01f);
    EXPECT_NEAR(centre_px(centred).y, window.y / 2, 0.01f);

    const UiBox f = fill.get_component<engine::UiRect>()->box();
    EXPECT_NEAR(px(f.min).x, 10 * c.scale, 0.01f);
    EXPECT_NEAR(px(f.max).y, window.y - 10 * c.scale, 0.01f);
  }
}

TEST_F(UiFixture, RectanglesFollowAnchorsPivotAndSetSize) {
  auto& panel = rect("Panel", {0.5f, 0.5f}, {600, 400});  // (340, 160) to (940, 560)
  auto& top_left = rect("TopLeft", {0, 0}, {100, 50}, {10, 20}, &panel);
  auto& strip = world.scene().create("Strip", &panel);
  auto& strip_rect = strip.add_component<engine::UiRect>();
  strip_rect.anchor_min = {0, 0};
  strip_rect.anchor_max = {1, 0};
  strip_rect.pivot = {0.5f, 0};
  strip_rect.size_delta = {0, 40};

  const UiBox tl = top_left.get_component<engine::UiRect>()->box();
  EXPECT_EQ(tl.min, Vec2(350, 180));
  EXPECT_EQ(tl.max, Vec2(450, 230));
  EXPECT_EQ(strip_rect.box().min, Vec2(340, 160));
  EXPECT_EQ(strip_rect.box().max, Vec2(940, 200));

  // Setting a size keeps the anchors: a stretched strip narrows about its pivot.
  strip_rect.set_size({300, 60});
  EXPECT_EQ(strip_rect.anchor_max, Vec2(1, 0));
  EXPECT_EQ(strip_rect.size_delta, Vec2(-300, 60));
  EXPECT_EQ(strip_rect.box().min, Vec2(490, 160));
  EXPECT_EQ(strip_rect.size(), Vec2(300, 60));

  // A parent's new size is seen by its children at once, before any layout.
  panel.get_component<engine::UiRect>()->set_size({800, 400});
  EXPECT_EQ(strip_rect.size(), Vec2(500, 60));
  EXPECT_EQ(top_left.get_component<engine::UiRect>()->box().min, Vec2(250, 180));
}

// --- Hit-testing ---------------------------------------------------------------

TEST_F(UiFixture, TopMostRaycastTargetUnderThePointerTakesIt) {
  auto& back = image("Back", {0.5f, 0.5f}, {400, 400});
  auto& middle = image("Middle", {0.5f, 0.5f}, {300, 300});
  auto& front = image("Front", {0.5f, 0.5f}, {200, 200});
  const Vec2 centre = px({640, 360});
  const Vec2 edge = px({640 + 180, 360});  // only Back reaches here

  EXPECT_EQ(ui.hit_test(centre), &front);
  EXPECT_EQ(ui.hit_test(edge), &back);
  EXPECT_EQ(ui.hit_test(px({10, 10})), nullptr);

  front.set_active(false);  // hidden: neither drawn nor hit
  ui.layout();
  EXPECT_EQ(ui.hit_test(centre), &middle);

  middle.get_component<engine::UiImage>()->raycast_target = false;
  ui.layout();
  EXPECT_EQ(ui.hit_test(centre), &back);

  // A group that does not block lets pointers through everything below it.
  back.add_component<engine::UiCanvasGroup>().blocks_raycasts = false;
  ui.layout();
  EXPECT_EQ(ui.hit_test(centre), nullptr);
}

TEST_F(UiFixture, HigherCanvasesDrawAndHitOnTop) {
  auto& low = image("Low", {0.5f, 0.5f}, {200, 200});
  Object& ads = world.scene().create("AdCanvas");
  ads.add_component<engine::UiCanvas>().sort_order = 10;
  auto& high = image("High", {0.5f, 0.5f}, {100, 100}, {0, 0}, &ads);
  // A later canvas with a lower order goes underneath.
  Object& under = world.scene().create("Under");
  under.add_component<engine::UiCanvas>().sort_order = -1;
  image("Beneath", {0.5f, 0.5f}, {600, 600}, {0, 0}, &under);

  hw.frames(1);
  EXPECT_EQ(ui.hit_test(px({640, 360})), &high);
  EXPECT_EQ(ui.hit_test(px({640 + 80, 360})), &low);
  ASSERT_EQ(quads().size(), 3u);
  EXPECT_EQ(quads()[0].max - quads()[0].min, Vec2(600, 600));
  EXPECT_EQ(quads()[1].max - quads()[1].min, Vec2(200, 200));
  EXPECT_EQ(quads()[2].max - quads()[2].min, Vec2(100, 100));
}

// --- Pointers and buttons ------------------------------------------------------

TEST_F(UiFixture, ButtonPressReleaseAndClick) {
  auto& play = button("Play", {0.5f, 0.5f}, {200, 80});
  const Vec2 on = centre_px(play.object());
  const Vec2 off = px({100, 100});

  down(0, on);
  EXPECT_TRUE(play.pressed());
  up(0, on);
  EXPECT_EQ(events, (Events{"Play press", "Play release", "Play click"}));

  // Let go outside: a release, but no click.
  events.clear();
  down(0, on);
  up(0, off);
  EXPECT_EQ(events, (Events{"Play press", "Play release"}));
  EXPECT_FALSE(play.pressed());

  // Going down elsewhere and sliding onto the button is nothing.
  events.clear();
  down(0, off);
  up(0, on);
  EXPECT_EQ(events, Events{});

  // Down and up within one frame is still a click.
  pending_input.push_back([&] {
    world.input().pointer_down(3, on);
    world.input().pointer_up(3, on);
  });
  hw.frames(1);
  EXPECT_EQ(events, (Events{"Play press", "Play release", "Play click"}));
}

TEST_F(UiFixture, ButtonsThatCannotBeUsedTakeNothing) {
  auto& play = button("Play", {0.5f, 0.5f}, {200, 80});
  const Vec2 on = centre_px(play.object());

  play.set_interactable(false);
  tap(on);
  EXPECT_EQ(events, Events{});
  play.simulate_click();
  EXPECT_EQ(events, Events{});

  play.set_interactable(true);
  auto& group = canvas_object->add_component<engine::UiCanvasGroup>();
  group.interactable = false;
  EXPECT_FALSE(play.interactable_in_hierarchy());
  tap(on);
  EXPECT_EQ(events, Events{});

  group.interactable = true;
  play.object().set_active(false);
  tap(on);
  EXPECT_EQ(events, Events{});

  // Covered by a panel drawn on top: the panel takes the tap.
  play.object().set_active(true);
  image("Cover", {0.5f, 0.5f}, {400, 400});
  tap(on);
  EXPECT_EQ(events, Events{});
  play.simulate_click();  // scripts and tests can still press it directly
  EXPECT_EQ(events, (Events{"Play press", "Play release", "Play click"}));
}

// --- Keys and the gamepad ---------------------------------------------------

struct UiNavigation : UiFixture {
  // A key or a gamepad button pressed in one frame and let go in the next.
  void press(engine::Key k) {
    pending_input.push_back([this, k] { world.input().key_event(k, true); });
    hw.frames(1);
    pending_input.push_back([this, k] { world.input().key_event(k, false); });
    hw.frames(1);
  }
  void press(engine::GamepadButton b) {
    pending_input.push_back([this, b] { world.input().gamepad_button_event(b, true); });
    hw.frames(1);
    pending_input.push_back([this, b] { world.input().gamepad_button_event(b, false); });
    hw.frames(1);
  }
  void stick(float x, float y) {
    pending_input.push_back([this, x, y] {
      world.input().gamepad_axis_event(engine::GamepadAxis::left_x, x);
      world.input().gamepad_axis_event(engine::GamepadAxis::left_y, y);
    });
    hw.frames(1);
  }
  engine::UiButton* focused() { return ui.focused(); }
};

TEST_F(UiNavigation, ArrowsMoveTheFocusBetweenNeighboursAndEnterClicks) {
  // A row of three and one below the middle.
  auto& a = button("A", {0.5f, 0.5f}, {160, 60}, {-200, 0});
  auto& b = button("B", {0.5f, 0.5f}, {160, 60}, {0, 0});
  auto& c = button("C", {0.5f, 0.5f}, {160, 60}, {200, 0});
  auto& d = button("D", {0.5f, 0.5f}, {160, 60}, {0, 150});
  hw.frames(1);
  EXPECT_EQ(focused(), nullptr) << "no ring until the keys are used";

  press(engine::Key::right);
  EXPECT_EQ(focused(), &a) << "the first press shows the focus on the first button";
  press(engine::Key::right);
  EXPECT_EQ(focused(), &b);
  press(engine::Key::right);
  press(engine::Key::right);
  EXPECT_EQ(focused(), &c) << "nothing further right";
  press(engine::Key::down);
  EXPECT_EQ(focused(), &d);
  press(engine::Key::up);
  EXPECT_EQ(focused(), &b) << "straight up beats up and aside";
  EXPECT_EQ(events, Events{});
  press(engine::Key::enter);
  EXPECT_EQ(events, (Events{"B press", "B release", "B click"}));
  // The ring is drawn around it, over everything.
  const auto& q = quads();
  ASSERT_GE(q.size(), 4u);
  EXPECT_EQ(q.back().color, ui.focus_color);
}

TEST_F(UiNavigation, TheFocusSkipsWhatCannotBeUsedAndFollowsToTheNextScreen) {
  Object& menu = rect("Menu", {0.5f, 0.5f}, {1280, 720});
  auto& hidden = button("Hidden", {0.5f, 0.5f}, {160, 60}, {0, -240}, &menu);
  hidden.object().set_active(false);
  auto& locked = button("Locked", {0.5f, 0.5f}, {160, 60}, {0, -160}, &menu);
  locked.set_interactable(false);
  auto& held = button("Held", {0.5f, 0.5f}, {160, 60}, {0, -80}, &menu);
  held.navigable = false;
  auto& covered = button("Covered", {0.5f, 0.5f}, {160, 60}, {0, 0}, &menu);
  image("Cover", {0.5f, 0.5f}, {200, 100}, {0, 0}, &menu);
  auto& first = button("First", {0.5f, 0.5f}, {160, 60}, {0, 100}, &menu);
  auto& preferred = button("Preferred", {0.5f, 0.5f}, {160, 60}, {0, 200}, &menu);
  preferred.preferred_focus = true;
  (void)covered;
  press(engine::Key::down);
  EXPECT_EQ(focused(), &preferred);
  press(engine::Key::up);
  EXPECT_EQ(focused(), &first) << "the covered, held, locked and hidden ones are passed over";
  press(engine::Key::up);
  EXPECT_EQ(focused(), &first);

  // The menu goes and the next screen comes: its first button has the focus.
  menu.set_active(false);
  auto& back = button("Back", {0.5f, 0.5f}, {160, 60}, {300, 250});
  hw.frames(1);
  EXPECT_EQ(focused(), &back);
  // Its buttons come up a little later (a grid built over some frames): the
  // focus, not yet moved by the player, goes to the first of them.
  auto& next = button("Next", {0.5f, 0.5f}, {160, 60}, {300, 0});
  hw.frames(1);
  EXPECT_EQ(focused(), &next);
  press(engine::Key::enter);
  EXPECT_EQ(events, (Events{"Next press", "Next release", "Next click"}));
  // Once moved, it stays where the player put it.
  press(engine::Key::down);
  EXPECT_EQ(focused(), &back);
  button("Above", {0.5f, 0.5f}, {160, 60}, {300, -100});
  hw.frames(1);
  EXPECT_EQ(focused(), &back);
}

TEST_F(UiNavigation, APointerHidesTheFocusAndTheGamepadBringsItBack) {
  auto& a = button("A", {0.5f, 0.5f}, {160, 60}, {-100, 0});
  auto& b = button("B", {0.5f, 0.5f}, {160, 60}, {100, 0});
  press(engine::GamepadButton::dpad_right);
  EXPECT_EQ(focused(), &a);
  tap(px({100, 100}));
  EXPECT_EQ(focused(), nullptr);

  press(engine::GamepadButton::a);
  EXPECT_EQ(focused(), &a) << "shown again, not clicked";
  EXPECT_EQ(events, Events{});
  // A push of the stick is one move, however long it is held.
  stick(0.9f, 0.0f);
  stick(1.0f, 0.1f);
  EXPECT_EQ(focused(), &b);
  stick(0.0f, 0.0f);
  stick(-0.8f, 0.0f);
  EXPECT_EQ(focused(), &a);
  press(engine::GamepadButton::a);
  EXPECT_EQ(events, (Events{"A press", "A release", "A click"}));
}

TEST_F(UiNavigation, EscapeAndTheGamepadsBPressTheWayBackOfTheScreenOnTop) {
  auto& quit = button("Quit", {0.5f, 0.5f}, {160, 60}, {0, 200});
  quit.cancel = true;
  press(engine::Key::escape);
  EXPECT_EQ(events, (Events{"Quit press", "Quit release", "Quit click"})) << "no focus needed";
  EXPECT_EQ(focused(), nullptr);

  // A screen over it with a way back of its own: that one, not the covered one.
  events.clear();
  Object& panel = image("Panel", {0.5f, 0.5f}, {1280, 720});
  auto& back = button("Back", {0.5f, 0.5f}, {160, 60}, {0, -200}, &panel);
  back.cancel = true;
  press(engine::GamepadButton::b);
  EXPECT_EQ(events, (Events{"Back press", "Back release", "Back click"}));
  // Without one, Escape is left to the game.
  events.clear();
  back.cancel = false;
  press(engine::Key::escape);
  EXPECT_EQ(events, Events{});
}

TEST_F(UiFixture, LabelOnAButtonPassesItsTapsToTheButton) {
  auto& play = button("Play", {0.5f, 0.5f}, {200, 80});
  auto& label = world.scene().create("Text", &play.object());
  label.add_component<engine::UiRect>().stretch();
  auto& text = label.add_component<engine::UiText>();
  text.text = "PLAY";
  text.raycast_target = true;
  ui.layout();
  EXPECT_EQ(ui.hit_test(centre_px(play.object())), &label);
  tap(centre_px(play.object()));
  EXPECT_EQ(events, (Events{"Play press", "Play release", "Play click"}));
}

TEST_F(UiFixture, TwoPointersHoldTwoButtonsAtOnce) {
  auto& brake = button("Brake", {0, 1}, {150, 150}, {20, -20});
  auto& accelerate = button("Accelerate", {1, 1}, {150, 150}, {-20, -20});

  down(1, centre_px(accelerate.object()));  // the right thumb
  down(2, centre_px(brake.object()));       // and the left one
  EXPECT_TRUE(accelerate.pressed());
  EXPECT_TRUE(brake.pressed());

  up(1, centre_px(accelerate.object()));
  EXPECT_FALSE(accelerate.pressed());
  EXPECT_TRUE(brake.pressed());
  up(2, px({640, 100}));  // slid off before letting go
  EXPECT_FALSE(brake.pressed());
  EXPECT_EQ(events,
            (Events{"Accelerate press", "Brake press", "Accelerate release", "Accelerate click", "Brake release"}));
}

TEST_F(UiFixture, PointerRelayHearsItsOwnObjectButNotAButtonOnIt) {
  auto& panel = image("Panel", {0.5f, 0.5f}, {600, 400});
  auto& relay = panel.add_component<engine::UiPointerRelay>();
  relay.add(engine::PointerEvent::down, [this] { events.push_back("panel down"); });
  relay.add(engine::PointerEvent::up, [this] { events.push_back("panel up"); });
  relay.add(engine::PointerEvent::click, [this] { events.push_back("panel click"); });
  auto& ok = button("Ok", {0.5f, 1}, {160, 60}, {0, -20}, &panel);
  auto& inner = image("Message", {0.5f, 0}, {400, 100}, {0, 20}, &panel);

  tap(centre_px(inner));  // an image inside the panel: the panel hears it
  EXPECT_EQ(events, (Events{"panel down", "panel up", "panel click"}));

  events.clear();
  down(0, centre_px(panel));
  up(0, px({10, 10}));  // let go off the panel
  EXPECT_EQ(events, (Events{"panel down", "panel up"}));

  events.clear();
  tap(centre_px(ok.object()));  // the button is nearer: it alone hears it
  EXPECT_EQ(events, (Events{"Ok press", "Ok release", "Ok click"}));
}

// --- Drawing -------------------------------------------------------------------

TEST_F(UiFixture, OverlayIsInChildOrderInWindowPixelsWithGroupOpacity) {
  set_window(1920, 1080);
  auto& screen = rect("Screen", {0.5f, 0.5f}, {1280, 720});
  screen.add_component<engine::UiCanvasGroup>().alpha = 0.5f;
  auto& inner = rect("Inner", {0.5f, 0.5f}, {400, 200}, {0, 0}, &screen);
  inner.add_component<engine::UiCanvasGroup>().alpha = 0.5f;
  auto& a = image("A", {0, 0}, {100, 100}, {10, 20}, &inner);
  a.get_component<engine::UiImage>()->color = {1, 0, 0, 0.8f};
  a.get_component<engine::UiImage>()->set_render_alpha(0.5f);
  image("B", {0, 0}, {100, 100}, {}, &inner);
  image("Hidden", {0, 0}, {100, 100}, {}, &inner).set_active(false);
  image("C", {1, 1}, {50, 50}, {}, &screen);

  hw.frames(1);
  ASSERT_EQ(quads().size(), 3u);
  // A: inner's corner is (440, 260) canvas units; 1.5 pixels per unit.
  EXPECT_EQ(quads()[0].min, Vec2(450 * 1.5f, 280 * 1.5f));
  EXPECT_EQ(quads()[0].max, Vec2(550 * 1.5f, 380 * 1.5f));
  EXPECT_FLOAT_EQ(quads()[0].color.a, 0.8f * 0.5f * 0.5f * 0.5f);
  EXPECT_FLOAT_EQ(quads()[0].color.r, 1.0f);
  EXPECT_FLOAT_EQ(quads()[1].color.a, 0.25f);
  EXPECT_FLOAT_EQ(quads()[2].color.a, 0.5f);
  EXPECT_EQ(quads()[2].min, Vec2(1920 - 75, 1080 - 75));
  EXPECT_EQ(quads()[2].max, Vec2(1920, 1080));
}

TEST_F(UiFixture, ButtonTintShowsPressedAndDisabled) {
  auto& play = button("Play", {0.5f, 0.5f}, {200, 80});
  play.object().get_component<engine::UiImage>()->color = {0.2f, 0.4f, 0.8f, 1.0f};
  image("Icon", {0.5f, 0.5f}, {40, 40}, {0, 0}, &play.object());
  hw.frames(1);
  EXPECT_EQ(quads().at(0).color, Vec4(0.2f, 0.4f, 0.8f, 1.0f));
  EXPECT_FLOAT_EQ(quads().at(1).color.a, 1.0f);
  down(0, centre_px(play.object()));
  EXPECT_EQ(quads().at(0).color, Vec4(0.2f, 0.4f, 0.8f, 1.0f) * play.pressed_tint);
  EXPECT_FLOAT_EQ(quads().at(1).color.a, 1.0f);
  up(0, centre_px(play.object()));
  play.set_interactable(false);
  hw.frames(1);
  EXPECT_EQ(quads().at(0).color, Vec4(0.2f, 0.4f, 0.8f, 1.0f) * play.disabled_tint);
  // What the button carries fades with it, so a disabled label reads as such.
  EXPECT_FLOAT_EQ(quads().at(1).color.a, play.disabled_content_alpha);
  play.set_interactable(true);
  hw.frames(1);
  EXPECT_FLOAT_EQ(quads().at(1).color.a, 1.0f);
}

TEST_F(UiFixture, NineSliceKeepsItsCornersAtTheirSize) {
  set_window(1920, 1080);
  auto& panel = image("Panel", {0, 0}, {200, 100});
  auto* im = panel.get_component<engine::UiImage>();
  im->texture = engine::textures::solid("rounded", Vec4(1.0f), 16);
  im->slice_border = 4;
  hw.frames(1);
  ASSERT_EQ(quads().size(), 9u);
  EXPECT_EQ(quads()[0].min, Vec2(0, 0));
  EXPECT_EQ(quads()[0].max, Vec2(6, 6));  // 4 texture pixels = 4 canvas units = 6 window pixels
  EXPECT_EQ(quads()[0].uv_max, Vec2(0.25f, 0.25f));
  EXPECT_EQ(quads()[4].min, Vec2(6, 6));
  EXPECT_EQ(quads()[4].max, Vec2(300 - 6, 150 - 6));
  EXPECT_EQ(quads()[8].max, Vec2(300, 150));
  EXPECT_EQ(quads()[8].uv_min, Vec2(0.75f, 0.75f));
}

TEST_F(UiFixture, CrossFadeRunsOverGameTimeOrRealTime) {
  auto& overlay = image("Overlay", {0.5f, 0.5f}, {100, 100});
  auto& fade = *overlay.get_component<engine::UiImage>();
  hw.frames(1);

  // Shown at 0.01, then at once to full opacity: a fade of no duration.
  fade.set_render_alpha(0.01f);
  fade.cross_fade_alpha(1.0f, 0.0f);
  EXPECT_FLOAT_EQ(fade.render_alpha(), 1.0f);

  // Down to 0.01 over 3 s of game time.
  fade.cross_fade_alpha(0.01f, 3.0f);
  hw.seconds(1.5);
  EXPECT_NEAR(fade.render_alpha(), 0.505f, 0.01f);
  world.time().set_scale(0.0f);  // paused: the fade stands still
  hw.frames(120);
  EXPECT_NEAR(fade.render_alpha(), 0.505f, 0.01f);
  world.time().set_scale(1.0f);
  hw.seconds(1.6);
  EXPECT_FLOAT_EQ(fade.render_alpha(), 0.01f);
  EXPECT_FALSE(fade.fading());

  // In real time it goes on while the game is paused.
  world.time().set_scale(0.0f);
  fade.cross_fade_alpha(1.0f, 1.0f, true);
  hw.frames(30);
  EXPECT_NEAR(fade.render_alpha(), 0.505f, 0.02f);
  hw.frames(31);
  EXPECT_FLOAT_EQ(fade.render_alpha(), 1.0f);
}

TEST_F(UiFixture, CanvasDestroyedWhilePointerIsDownIsForgotten) {
  auto& play = button("Play", {0.5f, 0.5f}, {200, 80});
  down(0, centre_px(play.object()));
  const Vec2 at = centre_px(play.object());
  world.scene().destroy(*canvas_object);
  hw.frames(1);
  up(0, at);
  EXPECT_EQ(events, (Events{"Play press"}));
  EXPECT_EQ(ui.hit_test(at), nullptr);
  EXPECT_EQ(ui.quads_drawn(), 0u);
}

}  // namespace
