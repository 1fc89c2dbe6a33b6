/*
 * Runs the alert panel built by content::build_alert_panel inside a simulated UI, with taps sent
 * at screen positions and time moved on by frames or seconds. The fixture puts a watcher on the
 * panel object, and it writes to the same events list as the test buttons, so the order of
 * showing, hiding and clicking can be compared directly. The cases cover the four alert forms, the
 * answers and their actions, the sizing of the box, the timed hide and its replacement by later
 * alerts, and the single instance with its clean-up.
 */
#include "alerts/alert_message.h"
#include "content/alert_panel.h"
#include "support/ui_fixture.h"

#include <optional>

namespace {

using engine::Vec2;
using ui_testing::UiFixture;
using Events = std::vector<std::string>;

// Writes "shown" and "hidden" as the panel it sits on comes and goes.
class ShownWatcher : public engine::Component {
 public:
  // The watcher keeps a reference to the caller's list, so that list has to outlive the panel's
  // last enable or disable.
  explicit ShownWatcher(Events& events) : events_(events) {}
  void on_enable() override { events_.push_back("shown"); }
  void on_disable() override { events_.push_back("hidden"); }

 private:
  Events& events_;
};

struct AlertTest : UiFixture {
  // Set-up must leave events empty: the backdrop test expects its first alert to give exactly one
  // "shown", so the panel may not come up while it is being built.
  AlertTest() {
    alert = &content::build_alert_panel(*canvas_object);
    alert->alertPanel->add_component<ShownWatcher>(events);
    hw.frames(1);
  }

  bool shown() const { return alert->alertPanel->active_in_hierarchy(); }
  // A relay that is present but has no entries counts as not live, because it has nothing to call
  // when a tap arrives.
  bool relay_live() const {
    auto* relay = alert->alertPanel->get_component<engine::UiPointerRelay>();
    return relay && !relay->entries.empty();
  }
  Vec2 box_centre() const { return px(alert->dialogueBoxRect->box().centre()); }
  void tap_button(engine::Ref<engine::UiButton>& b) { tap(centre_px(b->object())); }

  enum class Form { plain, ok, yes_no, auto_hide };
  // Gives the four forms one signature for the table tests. The yes/no form gets empty actions,
  // and the self-hiding form gets five seconds, long enough not to run out during the few frames
  // those tests take.
  void show(Form form, const AlertMessage::Title& title, const std::string& message = "Message") {
    switch (form) {
      case Form::plain: alert->ShowAlert(title, message); break;
      case Form::ok: alert->ShowAlert_Ok(title, message); break;
      case Form::yes_no: alert->ShowAlert_YesNo(title, message, {}, {}); break;
      case Form::auto_hide: alert->ShowAlert_AutoHide(title, message, 5.0f); break;
    }
  }

  AlertMessage* alert = nullptr;
};

// Crosses four forms with four titles, 16 alerts in all, on one panel, so anything left over from
// the previous form would show up. A title of one space keeps its row, while an empty or absent
// one removes it.
TEST_F(AlertTest, EachFormShowsItsButtonsTitleRowAndCloseOnTap) {
  struct Case {
    Form form;
    bool yes, no, ok;
    bool waits;  // showAlertCalled
    bool tap_closes;
  };
  // Waiting for the user and closing on a tap are separate properties: the plain form has both,
  // the button forms only wait, and the self-hiding form only closes on a tap.
  const Case cases[] = {
      {Form::plain, false, false, false, true, true},
      {Form::ok, false, false, true, true, false},
      {Form::yes_no, true, true, false, true, false},
      {Form::auto_hide, false, false, false, false, true},
  };
  const std::pair<AlertMessage::Title, bool> titles[] = {
      {"Saved", true}, {" ", true}, {"", false}, {std::nullopt, false}};
  for (const Case& c : cases) {
    for (const auto& [title, row] : titles) {
      SCOPED_TRACE(testing::Message() << "form " << static_cast<int>(c.form) << " title \""
                                      << title.value_or("<absent>") << "\"");
      show(c.form, title, "Your progress is saved.");
      hw.frames(1);
      EXPECT_TRUE(shown());
      EXPECT_EQ(alert->titleText->text, title.value_or(""));
      EXPECT_EQ(alert->messageText->text, "Your progress is saved.");
      EXPECT_EQ(alert->titleBoxRect->object().active_self(), row);
      EXPECT_EQ(alert->yesButton->object().active_self(), c.yes);
      EXPECT_EQ(alert->noButton->object().active_self(), c.no);
      EXPECT_EQ(alert->okayButton->object().active_self(), c.ok);
      EXPECT_EQ(alert->showAlertCalled, c.waits);
      EXPECT_EQ(relay_live(), c.tap_closes);
      alert->HideAlert();
      EXPECT_FALSE(alert->showAlertCalled);
    }
  }
}

TEST_F(AlertTest, TapsCloseThePlainAndSelfHidingFormsOnly) {
  for (Form form : {Form::plain, Form::ok, Form::yes_no, Form::auto_hide}) {
    SCOPED_TRACE(static_cast<int>(form));
    show(form, "Title");
    hw.frames(1);
    const bool closes = form == Form::plain || form == Form::auto_hide;
    tap(box_centre());
    EXPECT_EQ(shown(), !closes);
    // The button forms must survive a tap outside the box as well as one on it, since only an
    // answer may close them.
    if (!closes) {
      tap(px({20, 20}));  // on the dimmed backdrop
      EXPECT_TRUE(shown());
    }
    alert->HideAlert();
  }
}

TEST_F(AlertTest, BackdropKeepsTapsFromTheScreenBehind) {
  // A button drawn before the panel, under the backdrop.
  auto& behind = button("Play", {0, 0}, {100, 100}, {10, 10});
  // Index 0 puts the button first among its siblings, so it is drawn first and the panel lies over
  // it.
  behind.object().set_sibling_index(0);
  alert->ShowAlert_Ok("Title", "Message");
  hw.frames(1);
  tap(centre_px(behind.object()));
  EXPECT_EQ(events, Events{"shown"});
  alert->HideAlert();
  // The same tap at the same place now reaches the button, which proves that the first one was
  // blocked by the backdrop and did not simply miss.
  tap(centre_px(behind.object()));
  EXPECT_EQ(events, (Events{"shown", "hidden", "Play press", "Play release", "Play click"}));
}

// Each alert replaces the actions of the one before. The final total of 2 shows that the alerts
// without actions did not run the earlier lambdas again.
TEST_F(AlertTest, YesAndNoCallTheirActionOnceThenHide) {
  int yes = 0;
  int no = 0;
  alert->ShowAlert_YesNo(
      "Skip level?", "Skip it?", [&] { ++yes; }, [&] { ++no; });
  hw.frames(1);
  tap_button(alert->yesButton);
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(no, 0);
  EXPECT_FALSE(shown());

  alert->ShowAlert_YesNo(
      "Skip level?", "Skip it?", [&] { ++yes; }, [&] { ++no; });
  hw.frames(1);
  tap_button(alert->noButton);
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(no, 1);
  EXPECT_FALSE(shown());

  // Without actions an answer only hides the panel.
  alert->ShowAlert_YesNo("Skip level?", "Skip it?", {}, {});
  hw.frames(1);
  tap_button(alert->yesButton);
  EXPECT_FALSE(shown());
  alert->ShowAlert_YesNo("Skip level?", "Skip it?", {}, nullptr);
  alert->OnClick_NoButton();
  EXPECT_FALSE(shown());
  EXPECT_EQ(yes + no, 2);

  alert->ShowAlert_Ok("Saved", "Done");
  hw.frames(1);
  tap_button(alert->okayButton);
  EXPECT_FALSE(shown());
}

// The first action opens a new question while OnClick_YesButton is still running. If the handler
// cleared the stored actions after calling this one, it would wipe those of the new question and
// second would stay 0.
TEST_F(AlertTest, AnswerThatAsksTheNextQuestionKeepsIt) {
  int second = 0;
  alert->ShowAlert_YesNo(
      "Quit?", "Quit the ride?",
      [&] { alert->ShowAlert_YesNo("Sure?", "Progress on this ride is lost.", [&] { ++second; }, {}); }, {});
  alert->OnClick_YesButton();
  EXPECT_EQ(alert->titleText->text, "Sure?");
  alert->OnClick_YesButton();
  EXPECT_EQ(second, 1);
}

TEST_F(AlertTest, DialogueBoxTakesTheCanvasWidthLessPaddingAndTheMessageHeight) {
  struct Case {
    int w, h;
    int padding;
  };
  const Case cases[] = {{1280, 720, 20}, {1920, 1080, 20}, {2400, 1080, 20}, {800, 600, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " padding " << c.padding);
    set_window(c.w, c.h);
    alert->paddingPercentageHorizontal = c.padding;
    // A narrow box first, so that one sizing pass alone would leave the
    // height of the message wrapped at the old width.
    alert->dialogueBoxRect->set_size({200, 50});
    alert->ShowAlert("Title",
                     "A longer message that wraps onto more than one line in a narrow box, and fewer in a wide one.");
    // The padding is the share of the canvas width left free in total, not per side: with 20, a
    // canvas 1000 wide gives a box of 800. The canvas size is used because it can differ from the
    // window size.
    const float width = canvas->size().x * (1.0f - static_cast<float>(c.padding) / 100.0f);
    EXPECT_FLOAT_EQ(alert->GetCanvasMaxWidth(), width);
    EXPECT_NEAR(alert->dialogueBoxRect->size().x, width, 1e-3f);
    EXPECT_FLOAT_EQ(alert->dialogueBoxRect->size().y, alert->messageText->preferred_height());
    EXPECT_TRUE(alert->messageText->wrap);
    EXPECT_TRUE(alert->messageText->overflow);
  }
  set_window(1280, 720);
  alert->paddingPercentageHorizontal = 20;
  alert->ShowAlert("Title", "Short.");
  const float one_line = alert->dialogueBoxRect->size().y;
  std::string long_message;
  for (int i = 0; i < 80; ++i) long_message += "word ";
  alert->ShowAlert("Title", long_message);
  EXPECT_GT(alert->dialogueBoxRect->size().y, 2 * one_line);
}

// No frame runs between the call and the check, so the hide cannot be left to a later update. Both
// events must already be there, in this order.
TEST_F(AlertTest, AutoHideAtZeroOrLessShowsAndHidesWithinTheCall) {
  for (float t : {0.0f, -1.0f}) {
    events.clear();
    alert->ShowAlert_AutoHide("Title", "Gone at once", t);
    EXPECT_EQ(events, (Events{"shown", "hidden"})) << t;
    EXPECT_FALSE(shown());
  }
}

// The checks sit on either side of the limit: 1.9 s is short of the two seconds, and 2.1 s is past
// them.
TEST_F(AlertTest, AutoHideCountsGameTimeAndStandsStillWhilePaused) {
  alert->ShowAlert_AutoHide("Title", "Two seconds", 2.0f);
  hw.seconds(1.9);
  EXPECT_TRUE(shown());
  hw.seconds(0.2);
  EXPECT_FALSE(shown());

  alert->ShowAlert_AutoHide("Paused", "Waits for the game", 1.0f);
  world.time().set_scale(0.0f);
  hw.frames(300);  // five seconds of real time
  EXPECT_TRUE(shown());
  world.time().set_scale(1.0f);
  hw.seconds(1.05);
  EXPECT_FALSE(shown());

  // A tap closes it while paused.
  world.time().set_scale(0.0f);
  // With the scale at 0 the countdown cannot end, so only the tap can have closed this one.
  alert->ShowAlert_AutoHide("Paused", "Tap me", 1.0f);
  hw.frames(2);
  tap(box_centre());
  EXPECT_FALSE(shown());
}

// The timed alert would hide at 1.0 s. It is replaced at 0.5 s and the check comes at 2.5 s, well
// past that point. The sequence count of 0 shows that the countdown was stopped, not left running
// without effect.
TEST_F(AlertTest, AlertThatWaitsForTheUserSurvivesAnEarlierAutoHide) {
  for (Form form : {Form::ok, Form::yes_no, Form::plain}) {
    SCOPED_TRACE(static_cast<int>(form));
    alert->ShowAlert_AutoHide("Soon gone", "One second", 1.0f);
    hw.seconds(0.5);
    show(form, "Stays");
    hw.seconds(2.0);
    EXPECT_TRUE(shown());
    EXPECT_EQ(alert->titleText->text, "Stays");
    EXPECT_EQ(alert->running_sequences("ShowAndHideAlert"), 0u);
    alert->HideAlert();
  }
}

// The first alert would end at 2.0 s, but the second starts at 1.5 s and so ends at 3.5 s. The
// checks fall at 3.4 s and 3.6 s, and the count of 1 shows that the old countdown was replaced.
TEST_F(AlertTest, SecondAutoHideCountsItsOwnFullTime) {
  alert->ShowAlert_AutoHide("First", "Two seconds", 2.0f);
  hw.seconds(1.5);
  alert->ShowAlert_AutoHide("Second", "Two seconds of its own", 2.0f);
  EXPECT_EQ(alert->running_sequences("ShowAndHideAlert"), 1u);
  hw.seconds(1.9);  // past the first one's end
  EXPECT_TRUE(shown());
  EXPECT_EQ(alert->titleText->text, "Second");
  hw.seconds(0.2);
  EXPECT_FALSE(shown());
}

TEST_F(AlertTest, DisablingRemovesCloseOnTapAndEnablingAddsItBack) {
  alert->ShowAlert("Title", "Message");
  alert->set_enabled(false);
  hw.frames(1);
  EXPECT_EQ(alert->alertPanel->get_component<engine::UiPointerRelay>(), nullptr);
  tap(box_centre());
  EXPECT_TRUE(shown());
  alert->set_enabled(true);
  // No frame runs before this check, so enabling must add the relay back within the call.
  EXPECT_TRUE(relay_live());
  tap(box_centre());
  EXPECT_FALSE(shown());
}

// A second panel removes itself and leaves Instance on the first. The ObjectRef is taken while the
// object still exists, because the plain reference must not be used once the frame has destroyed
// it.
TEST_F(AlertTest, OnePanelPerSceneAndTempTextGoesWithIt) {
  engine::Object& other_canvas = world.scene().create("OtherCanvas");
  other_canvas.add_component<engine::UiCanvas>();
  AlertMessage& second = content::build_alert_panel(other_canvas);
  const engine::ObjectRef second_object(&second.object());
  hw.frames(1);
  EXPECT_FALSE(second_object);  // it destroyed itself
  EXPECT_EQ(AlertMessage::Instance.get(), alert);

  engine::Object& temp = rect("Temp", {0, 0}, {10, 10});
  // This text lies outside the panel's own object, so destroying the panel would not take it
  // along: the alert has to destroy it itself.
  alert->tempText = &temp.add_component<engine::UiText>();
  const engine::ObjectRef temp_ref(&temp);
  world.scene().destroy(alert->object());
  hw.frames(1);
  EXPECT_FALSE(temp_ref);
  EXPECT_FALSE(AlertMessage::Instance);
}

}  // namespace
