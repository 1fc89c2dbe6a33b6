// The UI's script commands: pressing buttons by path and reading labels.
#include "platform/script.h"
#include "support/ui_fixture.h"

namespace {

using ui_testing::UiFixture;
using Events = std::vector<std::string>;

// Builds one screen for all the tests: a menu with two buttons in the middle, a time label in the
// top left corner and a pedal button in each bottom corner. Only "setting" has a label, and it
// sits on a child object, so reading the button's text has to look below the button itself.
struct UiScriptTest : UiFixture {
  UiScriptTest() {
    auto& menu = rect("MainMenu", {0.5f, 0.5f}, {1280, 720});
    button("Play", {0.5f, 0.5f}, {240, 90}, {0, -100}, &menu);
    auto& settings = button("setting", {0.5f, 0.5f}, {240, 90}, {0, 100}, &menu);
    auto& label = world.scene().create("Label", &settings.object());
    label.add_component<engine::UiRect>().stretch();
    label.add_component<engine::UiText>().text = "SETTINGS";
    auto& time = rect("TimeLabel", {0, 0}, {300, 60}, {20, 20});
    time.add_component<engine::UiText>().text = "01:23:45";
    button("Accelerate", {1, 1}, {150, 150}, {-20, -20});
    button("Brake", {0, 1}, {150, 150}, {20, -20});
  }

  // Runs a script to its end; returns the exit code. Runners stay alive
  // with the world, whose frame hooks point at them.
  int run(std::string_view text) {
    // Held by pointer, so a runner keeps its address when the vector grows for a later script.
    auto& runner = runners.emplace_back(std::make_unique<engine::ScriptRunner>(world));
    engine::add_ui_script_commands(*runner);
    EXPECT_TRUE(runner->load_text(text, "t.script")) << runner->error();
    // Several scripts can run in one test, so the end of one must not ask the world to quit.
    runner->set_quit_when_done(false);
    runner->attach();
    // The limit turns a script that never ends into a failed expectation instead of a test that
    // hangs.
    for (int i = 0; i < 10000 && !runner->finished(); ++i) world.run_frame();
    EXPECT_TRUE(runner->finished());
    if (runner->failed()) {
      for (const auto& line : world.log().lines()) std::printf("log: %s\n", line.text.c_str());
    }
    return runner->exit_code();
  }

  std::vector<std::unique_ptr<engine::ScriptRunner>> runners;
};

TEST_F(UiScriptTest, ClickPressesAndReleasesTheButtonAtAPath) {
  // Inside quotes a backslash escapes the next character, so a regular
  // expression's backslash is written twice.
  EXPECT_EQ(run("click Canvas/MainMenu/Play\n"
                "click setting\n"
                "expect text setting \"SETTINGS\"\n"
                "expect text TimeLabel \"01:23:45\"\n"
                "expect match TimeLabel \"^[0-9]+:\\\\d\\\\d:[0-9]{2}$\"\n"),
            0);
  EXPECT_EQ(events,
            (Events{"Play press", "Play release", "Play click", "setting press", "setting release", "setting click"}));
}

TEST_F(UiScriptTest, FailedCommandsNameTheirLineAndTheReason) {
  // These two changes set up the "hidden" and "not interactable" cases below. The other cases fail
  // on the screen as the fixture built it.
  world.scene().find("Brake")->set_active(false);
  world.scene().find("Accelerate")->get_component<engine::UiButton>()->set_interactable(false);
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"frames 1\nclick Nowhere\n", "t.script:2: click Nowhere: no such object"},
      {"click TimeLabel\n", "t.script:1: click TimeLabel: it has no button"},
      {"click Brake\n", "t.script:1: click Brake: it is hidden"},
      {"click Accelerate\n", "t.script:1: click Accelerate: it is not interactable"},
      {"touch up Play\n", "t.script:1: touch up Play: no pointer is down on it"},
      {"expect text TimeLabel \"00:00:00\"\n", "t.script:1: expect text TimeLabel \"00:00:00\": found \"01:23:45\""},
      {"expect match setting \"^PLAY\"\n", "found \"SETTINGS\""},
      {"expect text Brake \"x\"\n", "Brake \"x\": it has no text label"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Cleared so that a message left by an earlier case cannot satisfy this one.
    world.log().clear();
    EXPECT_EQ(run(c.script), 1);
    EXPECT_TRUE(world.log().contains(c.message)) << world.log().lines().back().text;
  }
  // A command that fails must not have pressed anything on the way.
  EXPECT_EQ(events, Events{});

  engine::ScriptRunner reader(world);
  engine::add_ui_script_commands(reader);
  // A broken pattern is refused when the script is loaded, before any command runs. The test uses
  // a runner of its own because run() expects loading to succeed.
  EXPECT_FALSE(reader.load_text("expect match TimeLabel \"([\"\n", "bad.script"));
  EXPECT_NE(reader.error().find("bad.script:1: not a regular expression"), std::string::npos) << reader.error();
}

TEST_F(UiScriptTest, TouchHoldsTwoButtonsWithTheirOwnPointers) {
  auto* accelerate = world.scene().find("Accelerate")->get_component<engine::UiButton>();
  auto* brake = world.scene().find("Brake")->get_component<engine::UiButton>();
  int both_held = 0;
  // Adds 1 for a frame in which both buttons are held and 0 otherwise, so the script's "frames 10"
  // must give at least 10.
  world.add_frame_hook([&] { both_held += accelerate->pressed() && brake->pressed(); });
  EXPECT_EQ(run("touch down Accelerate\n"
                "touch down Brake\n"
                "frames 10\n"
                "touch up Accelerate\n"
                "frames 1\n"
                "touch up Brake\n"
                "frames 1\n"),
            0);
  EXPECT_GE(both_held, 10);
  // Accelerate is released and clicked while Brake is still held, so lifting one pointer leaves
  // the other alone.
  EXPECT_EQ(events, (Events{"Accelerate press", "Brake press", "Accelerate release", "Accelerate click",
                            "Brake release", "Brake click"}));
}

TEST_F(UiScriptTest, ClickOnACoveredButtonReachesWhatCoversIt) {
  // Created last, so it is drawn over the menu. It spans (340, 60) to (940, 660) on the canvas and
  // covers Play, which spans (520, 215) to (760, 305).
  image("Popup", {0.5f, 0.5f}, {600, 600});
  // The command still succeeds: the click goes to whatever is on top, and the log only notes that
  // it was not the named button.
  EXPECT_EQ(run("click Play\n"), 0);
  EXPECT_EQ(events, Events{});
  EXPECT_TRUE(
      world.log().contains("click Play: the pointer lands on \"Canvas/Popup\", not on \"Canvas/MainMenu/Play\""));
}

TEST_F(UiScriptTest, DumpShowsLabelsAndButtonStates) {
  world.scene().find("Accelerate")->get_component<engine::UiButton>()->set_interactable(false);
  testing::internal::CaptureStdout();
  EXPECT_EQ(run("dump\n"), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  // The searches begin at the object's name, so whatever precedes it on the line does not matter.
  // The line break at the end matters: it shows that Play has no further state listed.
  EXPECT_NE(out.find("TimeLabel \"01:23:45\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Play [button]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Accelerate [button, not interactable]\n"), std::string::npos) << out;
}

}  // namespace
