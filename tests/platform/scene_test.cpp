/*
 * Tests the scene and its frame loop: hook order, services, templates, hiding, destruction,
 * lookup, poses, scene loads and handles. Most tests use one fixture, whose event list is filled
 * by recorder components and marker systems while the test changes objects and calls run_frame.
 * take() hands over that list and empties it, so an expectation sees only what happened since the
 * previous take(). Some effects come at once, such as awake, enable and disappearing from finds,
 * while the removal of destroyed objects and a requested scene load wait for the end of the frame;
 * many tests check both sides of that line.
 */
#include "platform/scene.h"

#include "platform/sequence.h"
#include "platform/world.h"
#include "support/recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using engine::Object;
using engine::ObjectRef;
using engine::ObjectTemplate;
using engine::Scene;
using engine::World;
using testing::ElementsAre;
using testing_support::Recorder;

namespace {

struct SceneTest : testing::Test {
  // Stops the log's echo only; messages are still kept, and the scene load test searches them.
  SceneTest() { world.log().set_echo(false); }
  std::vector<std::string> events;  // outlives the world: teardown hooks record too
  World world;
  // Bound to the world's own scene, so it has to be declared after world.
  Scene& scene = world.scene();

  // The events so far, forgetting them.
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(events);
    return out;
  }
};

// A system that records its render hook, to place the end-of-frame step.
class RenderMark : public engine::System {
 public:
  explicit RenderMark(std::vector<std::string>& e) : events(e) {}
  // Recorded once for each step, which lets a test count the steps in a frame and place the fixed
  // hooks among them.
  void physics_step(float) override { events.push_back("physics"); }
  void render() override { events.push_back("render"); }
  std::vector<std::string>& events;
};

// Records the end of each frame from a sequence, to show where waiting sequences resume in
// relation to rendering.
class EndOfFrameWaiter : public engine::Component {
 public:
  explicit EndOfFrameWaiter(std::vector<std::string>& e) : events(e) {}
  void start() override { start_sequence("eof", run()); }
  engine::Sequence run() {
    // The loop never ends by itself; the co_await in it hands control back to the frame, which
    // would otherwise hang here.
    for (;;) {
      co_await engine::end_of_frame();
      events.push_back("end-of-frame");
    }
  }
  std::vector<std::string>& events;
};

TEST_F(SceneTest, HooksRunInFrameOrder) {
  world.install(std::make_unique<RenderMark>(events));
  Object& a = scene.create("a");
  a.add_component<Recorder>(events, "a");
  // Both hooks run inside add_component, before any frame.
  EXPECT_THAT(take(), ElementsAre("a:awake", "a:enable"));

  // 0.04 s frames owe two physics steps each.
  engine::WorldConfig config;
  // Two steps a frame means 0.02 s a step, with nothing left over, so the second frame owes
  // exactly two again.
  config.frame_time = 0.04f;
  World paced(config);
  // `paced` is destroyed before `events`; its teardown hooks record harmlessly.
  paced.log().set_echo(false);
  paced.install(std::make_unique<RenderMark>(events));
  Object& b = paced.scene().create("b");
  b.add_component<Recorder>(events, "b");
  b.add_component<EndOfFrameWaiter>(events);
  paced.add_frame_hook([this] { events.push_back("frame-hook"); });
  paced.add_before_draw_hook([this] { events.push_back("before-draw"); });
  // Drops b's awake and enable, which adding the recorder has just recorded.
  take();
  paced.run_frame();  // the first frame: physics skips the unstarted component
  EXPECT_THAT(take(), ElementsAre("frame-hook", "physics", "physics", "b:start", "b:update", "b:late", "before-draw",
                                  "render", "end-of-frame"));
  paced.run_frame();
  // The fixed hook runs before each physics step, so the two alternate; all fixed hooks first and
  // then all steps would be wrong.
  EXPECT_THAT(take(), ElementsAre("frame-hook", "b:fixed", "physics", "b:fixed", "physics", "b:update", "b:late",
                                  "before-draw", "render", "end-of-frame"));
}

// A facility interface, as the physics or the renderer are: a System found
// through the world's registry.
class Drawer : public engine::System {
 public:
  virtual std::string name() const = 0;
};

// A Drawer that shows its name in the events, so that a test can tell which installed one was run.
class NamedDrawer final : public Drawer {
 public:
  NamedDrawer(std::string n, std::vector<std::string>& e) : name_(std::move(n)), events(e) {}
  std::string name() const override { return name_; }
  void render() override { events.push_back(name_ + ":render"); }

 private:
  std::string name_;
  std::vector<std::string>& events;
};

TEST_F(SceneTest, AServiceIsFoundByItsInterfaceAndASystemServiceTakesPartInTheFrame) {
  EXPECT_EQ(world.find<Drawer>(), nullptr);
  // The world takes ownership and files the object under Drawer, yet returns the concrete type, so
  // the reference stays usable for withdrawing it later.
  NamedDrawer& first = world.install_service<Drawer>(std::make_unique<NamedDrawer>("first", events));
  EXPECT_EQ(world.find<Drawer>(), &first);
  world.run_frame();
  EXPECT_THAT(take(), ElementsAre("first:render"));

  // A later one replaces it for finding; both stay installed and run.
  NamedDrawer& second = world.install_service<Drawer>(std::make_unique<NamedDrawer>("second", events));
  EXPECT_EQ(world.find<Drawer>()->name(), "second");
  world.run_frame();
  EXPECT_THAT(take(), ElementsAre("first:render", "second:render"));
  world.withdraw<Drawer>(first);
  EXPECT_EQ(world.find<Drawer>(), &second) << "only the registered one is withdrawn";
  world.withdraw<Drawer>(second);
  // Withdrawing the second does not bring the first back: the registry holds one entry, not a
  // stack.
  EXPECT_EQ(world.find<Drawer>(), nullptr);

  // One owned elsewhere is found, and is not run by the frame.
  NamedDrawer outside("outside", events);
  world.provide<Drawer>(outside);
  world.run_frame();
  EXPECT_EQ(world.find<Drawer>(), &outside);
  // The withdrawn drawers still render, because withdrawing ends the finding and not the running.
  // The provided one is missing because it was only registered.
  EXPECT_THAT(take(), ElementsAre("first:render", "second:render"));
  // outside is a local and dies before the world does, so its entry has to be taken back first.
  world.withdraw<Drawer>(outside);
}

TEST_F(SceneTest, TemplateRunsEveryCreationHookBeforeAnyEnableHook) {
  // The recipe is a function that builds the tree under the root it is given, when the template is
  // instantiated.
  ObjectTemplate recipe("Bike", [this](Object& root) {
    root.add_component<Recorder>(events, "root");
    Object& wheel = root.scene().create("wheel", &root);
    wheel.add_component<Recorder>(events, "wheel");
  });
  Object& clone = scene.instantiate(recipe, engine::Vec3(1, 2, 3), engine::identity_rotation());
  EXPECT_EQ(clone.name(), "Bike(Clone)");
  EXPECT_EQ(clone.position(), engine::Vec3(1, 2, 3));
  // Added one by one outside a template, each component would get awake and enable together. Here
  // enabling waits until the whole tree is built, so an enable hook can count on its children
  // being awake.
  EXPECT_THAT(take(), ElementsAre("root:awake", "wheel:awake", "root:enable", "wheel:enable"));
  world.run_frame();
  EXPECT_THAT(take(),
              ElementsAre("root:start", "wheel:start", "root:update", "wheel:update", "root:late", "wheel:late"));
}

TEST_F(SceneTest, HiddenObjectIsCreatedWhenFirstShown) {
  Object& panel = scene.create("panel");
  panel.set_active(false);
  Object& label = scene.create("label", &panel);
  // The parent is hidden, so adding the component runs no hook yet, not even awake.
  label.add_component<Recorder>(events, "label");
  world.run_frame();
  EXPECT_TRUE(take().empty());
  panel.set_active(true);
  EXPECT_THAT(take(), ElementsAre("label:awake", "label:enable"));
  world.run_frame();
  EXPECT_THAT(take(), ElementsAre("label:start", "label:update", "label:late"));
  panel.set_active(false);
  // Hiding again only disables; awake belongs to the first showing.
  EXPECT_THAT(take(), ElementsAre("label:disable"));
  EXPECT_FALSE(label.active_in_hierarchy());
  // The label's own flag is untouched by the parent: an object is shown only if it and its
  // ancestors are all active.
  EXPECT_TRUE(label.active_self());
}

TEST_F(SceneTest, DisabledComponentGetsNoFrameHooks) {
  Object& o = scene.create("o");
  auto& r = o.add_component<Recorder>(events, "o");
  // Turned off after awake and enable but before its first frame, so start is still owed.
  r.set_enabled(false);
  world.run_frame();
  EXPECT_THAT(take(), ElementsAre("o:awake", "o:enable", "o:disable"));
  r.set_enabled(true);
  world.run_frame();
  // The owed start runs in the first frame with the component enabled, and awake is not repeated.
  EXPECT_THAT(take(), ElementsAre("o:enable", "o:start", "o:update", "o:late"));
}

TEST_F(SceneTest, DestroyIsDeferredAndTakesChildren) {
  Object& parent = scene.create("parent");
  Object& child = scene.create("child", &parent);
  child.add_component<Recorder>(events, "child");
  ObjectRef parent_ref(parent);
  ObjectRef child_ref(child);
  auto component_ref = engine::Ref<Recorder>(child.get_component<Recorder>());
  take();

  scene.destroy(parent);
  EXPECT_EQ(scene.find("parent"), nullptr) << "gone from finds at once";
  EXPECT_EQ(scene.find("child"), nullptr);
  EXPECT_TRUE(parent_ref) << "memory lives until the end of the frame";
  world.run_frame();
  EXPECT_FALSE(parent_ref);
  EXPECT_FALSE(child_ref);
  EXPECT_FALSE(component_ref);
  // An object destroyed between frames still lives through the next one, start included, and gets
  // disable and destroy at its end.
  EXPECT_THAT(take(), ElementsAre("child:start", "child:update", "child:late", "child:disable", "child:destroy"));
  EXPECT_EQ(scene.object_count(), 0u);
}

TEST_F(SceneTest, DelayedDestroyCountsGameTime) {
  Object& bike = scene.create("MotoCS(Clone)");
  scene.create("body", &bike);
  ObjectRef ref(bike);
  scene.destroy(bike, 0.1f);
  for (int i = 0; i < 5; ++i) world.run_frame();  // 5/60 s < 0.1 s
  EXPECT_TRUE(ref);
  // Unlike a destroy without delay, a delayed one leaves the object and its children findable
  // until the time is up.
  EXPECT_NE(scene.find("MotoCS(Clone)/body"), nullptr);
  world.time().set_scale(0.0f);
  for (int i = 0; i < 30; ++i) world.run_frame();
  EXPECT_TRUE(ref) << "game time stands still at time scale 0";
  world.time().set_scale(1.0f);
  // The 30 frames at scale 0 added nothing, so this is the sixth that counts: 6/60 s reaches the
  // 0.1 s.
  world.run_frame();
  EXPECT_FALSE(ref);
  EXPECT_EQ(scene.find("body"), nullptr);
}

TEST_F(SceneTest, FindsByNamePathAndTag) {
  Object& bike = scene.create("MotoCS(Clone)");
  Object& body = scene.create("body", &bike);
  Object& chute = scene.create("ParachuteMan", &body);
  chute.set_active(false);
  Object& finish = scene.create("FinishLine");
  finish.set_tag("Finish");
  Object& hidden_finish = scene.create("OldFinish");
  hidden_finish.set_tag("Finish");
  hidden_finish.set_active(false);

  EXPECT_EQ(scene.find("ParachuteMan"), &chute) << "hidden objects are found by name";
  EXPECT_EQ(scene.find("MotoCS(Clone)/body/ParachuteMan"), &chute);
  EXPECT_EQ(scene.find("body/ParachuteMan"), &chute) << "a path may start at any object";
  EXPECT_EQ(scene.find("MotoCS(Clone)/wheel"), nullptr);
  // A path given to find_child starts below the object, so the bike's own name is left out.
  EXPECT_EQ(bike.find_child("body/ParachuteMan"), &chute);
  EXPECT_EQ(scene.find_with_tag("Finish"), &finish) << "tags find shown objects only";
  EXPECT_THAT(scene.find_all_with_tag("Finish"), ElementsAre(&finish));
  EXPECT_EQ(chute.path(), "MotoCS(Clone)/body/ParachuteMan");
}

TEST_F(SceneTest, WorldPoseFollowsParents) {
  Object& parent = scene.create("parent");
  parent.set_position(engine::Vec3(10, 0, 0));
  parent.set_euler_degrees(engine::Vec3(0, 0, 90));
  Object& child = scene.create("child", &parent);
  child.set_local_position(engine::Vec3(1, 0, 0));
  const engine::Vec3 p = child.position();
  EXPECT_NEAR(p.x, 10.0f, 1e-5f);
  // The parent's quarter turn about z carries the child's local x onto world y: (10, 0, 0) + (0,
  // 1, 0) = (10, 1, 0).
  EXPECT_NEAR(p.y, 1.0f, 1e-5f);
  // set_position takes a world position and has to undo the parent's pose: the local position
  // becomes (0, 10, 0), which the turn maps to (-10, 0, 0) and the parent's place cancels.
  child.set_position(engine::Vec3(0, 0, 0));
  EXPECT_NEAR(glm::length(child.position()), 0.0f, 1e-5f);
  child.set_parent(nullptr);  // keeps its place in the world
  EXPECT_NEAR(glm::length(child.position()), 0.0f, 1e-5f);
  const engine::Vec3 e = child.euler_degrees();
  // The turn came from the parent; after detaching, the child must carry it itself.
  EXPECT_NEAR(e.z, 90.0f, 1e-3f);
}

// Counts awake calls in a static field, which lives outside any world or scene.
struct Counter : engine::Component {
  static inline int created = 0;
  void awake() override { ++created; }
};

TEST_F(SceneTest, SceneLoadKeepsOnlyKeptObjectsAndStaticFields) {
  // The count is shared by the whole program, so it starts from zero here.
  Counter::created = 0;
  // A scene is a name with a function that fills it; loading a scene runs that function.
  scene.set_scene_list({
      {"First",
       [](Scene& s) {
    Object& keeper = s.create("Ads");
    keeper.add_component<Counter>();
    s.keep_across_loads(keeper);
    s.create("Menu");
       }},
      {"Game", [](Scene& s) { s.create("Level"); }},
  });
  // load_now builds the scene before it returns, so the finds below need no frame.
  ASSERT_TRUE(scene.load_now("First"));
  ObjectRef menu(scene.find("Menu"));
  ObjectRef ads(scene.find("Ads"));
  scene.load("Game");
  EXPECT_TRUE(menu) << "the load waits for the end of the frame";
  world.run_frame();
  EXPECT_FALSE(menu);
  EXPECT_TRUE(ads);
  EXPECT_NE(scene.find("Level"), nullptr);
  EXPECT_EQ(scene.active_scene_name(), "Game");
  EXPECT_EQ(Counter::created, 1) << "statics survive; the kept object is not rebuilt";
  scene.load("Nowhere");
  // An unknown name is reported by the call itself, without waiting for a frame.
  EXPECT_TRUE(world.log().contains("there is no scene named \"Nowhere\""));
}

TEST_F(SceneTest, RemovingOneComponentKeepsTheObject) {
  Object& o = scene.create("o");
  auto& r = o.add_component<Recorder>(events, "r");
  engine::Ref<Recorder> ref(r);
  take();
  scene.destroy(r);
  EXPECT_EQ(o.get_component<Recorder>(), nullptr);
  world.run_frame();
  EXPECT_FALSE(ref);
  // No start, update or late here: a component destroyed by itself drops out of the frame at once,
  // unlike the components of a destroyed object.
  EXPECT_THAT(take(), ElementsAre("r:disable", "r:destroy"));
  EXPECT_NE(scene.find("o"), nullptr);
}

TEST(HandleTest, StaleHandleFromAnotherWorldTestsFalse) {
  ObjectRef ref;
  {
    World world;
    ref = ObjectRef(world.scene().create("x"));
    EXPECT_TRUE(ref);
  }
  // The handle has outlived its world, so testing it must not depend on that world still existing.
  EXPECT_FALSE(ref);
  World next;
  next.scene().create("y");  // likely reuses the slot
  // A handle that compared only the slot would now take y for x.
  EXPECT_FALSE(ref);
}

}  // namespace
