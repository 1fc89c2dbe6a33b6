// The loop and the sign: what each is built into, the loop's switch as the
// bike goes over the top, and the sign's painted words.
#include "content/level_props.h"

#include "content/bike.h"
#include "content/level_builder.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "ride/camera_controller.h"
#include "ride/loop_gate.h"
#include "ride/motorcycle_controller.h"
#include "support/headless_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using engine::Object;

// A flat road with a loop of radius 6 whose foot is at x = 60, and a sign.
const char* kLoopCourse = R"({
  "format": 1, "name": "Loop",
  "objects": [
    {"name": "Start", "kind": "marker", "position": [0, 1, 0]},
    {"name": "Road", "kind": "ground", "points": [[-20, 0], [300, 0]]},
    {"name": "Loop", "kind": "loop", "position": [60, 0, 0], "radius": 6},
    {"name": "Welcome", "kind": "sign", "position": [10, 3, 3.2], "text": "KEEP THE GAS ON"},
    {"name": "Finish", "kind": "trigger", "tag": "Finish", "position": [250, 3, 0]}
  ]})";

struct LoopCourse : testing::Test {
  LoopCourse() {
    const auto read = content::parse_level(kLoopCourse, "loop.json");
    EXPECT_TRUE(read) << read.error;
    level = &world->scene().instantiate(content::build_level_template(*read.level, 3), engine::Vec3(0.0f),
                                        engine::identity_rotation());
    world.frames(1);
  }
  testing_support::HeadlessWorld world;
  Object* level = nullptr;
};

// Three stretches of track, drawn and solid, on the layer the demo rider
// looks through; the way down lets the bike in until it is over the top.
TEST_F(LoopCourse, ALoopIsThreeStretchesOfTrackAndTheGateThatSwitchesThem) {
  Object* loop = level->find_child("Loop");
  ASSERT_NE(loop, nullptr);
  auto* gate = loop->get_component<LoopGate>();
  ASSERT_NE(gate, nullptr);
  EXPECT_FLOAT_EQ(gate->radius, 6.0f);
  const int layer = world->scene().layer("Loop");
  for (const char* name : {"WayUp", "Top", "WayDown"}) {
    SCOPED_TRACE(name);
    Object* stretch = loop->find_child(name);
    ASSERT_NE(stretch, nullptr);
    EXPECT_EQ(stretch->layer(), layer);
    EXPECT_EQ(stretch->tag(), "Ground");
    EXPECT_NE(stretch->get_component<engine::MeshRenderer>(), nullptr);
    ASSERT_NE(stretch->get_component<engine::MeshCollider>(), nullptr);
  }
  EXPECT_TRUE(gate->way_up->enabled());
  EXPECT_FALSE(gate->way_down->enabled()) << "the way in passes under it";
  // The riding surface: 6 m from the centre, meeting the road at the foot.
  const auto outline = content::loop_outline(6.0f, 0.4f, 0.0f, 90.0f);
  EXPECT_NEAR(outline.front().x, 0.0f, 1e-4f);
  EXPECT_NEAR(outline.front().y, 0.0f, 1e-4f);
  for (std::size_t i = 0; i < outline.size() / 2; ++i) {
    EXPECT_NEAR(glm::length(outline[i] - engine::Vec2(0.0f, 6.0f)), 6.0f, 1e-3f);
  }
}

// Ridden flat out, the bike goes in at the foot, round over the top upside
// down and out along the road beyond the loop, upright.
TEST_F(LoopCourse, TheBikeRidesInRoundAndOut) {
  world->scene().create("PlayerCamera").add_component<CameraController>();
  world->scene().instantiate(content::bike_template(), {0.0f, 1.0f, 0.0f}, engine::identity_rotation());
  Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get();
  ASSERT_NE(bike, nullptr);
  world.frames(1);
  bike->UnFreezeWheels();  // "GO"

  float highest = 0.0f;
  bool upside_down_at_top = false;
  for (int frame = 0; frame < 60 * 10 && bike->body->position().x < 120.0f; ++frame) {
    bike->accelerate = true;
    world.frames(1);
    const engine::Vec3 p = bike->body->position();
    highest = std::max(highest, p.y);
    const engine::Vec3 up = bike->body->object().rotation() * engine::Vec3(0, 1, 0);
    if (p.y > 9.0f && up.y < -0.5f) upside_down_at_top = true;
  }
  EXPECT_FALSE(bike->crashed);
  EXPECT_GT(highest, 10.0f) << "it never went round";
  EXPECT_TRUE(upside_down_at_top);
  EXPECT_GT(bike->body->position().x, 120.0f) << "it did not come out";
  EXPECT_GT(bike->body->velocity().x, 10.0f);
  EXPECT_TRUE(level->find_child("Loop")->get_component<LoopGate>()->over_the_top());
}

// Far before the loop and higher than its middle (a course that comes down
// to it from a hill) the bike is not over the top: the gate stays as it is
// and rebuilds no stretch.
TEST_F(LoopCourse, TheGateStaysShutForABikeHighUpBeforeTheLoop) {
  world->scene().instantiate(content::bike_template(), {20.0f, 12.0f, 0.0f}, engine::identity_rotation());
  ASSERT_NE(Motorcycle_Controller::Instance.get(), nullptr);
  auto* gate = level->find_child("Loop")->get_component<LoopGate>();
  for (int frame = 0; frame < 10; ++frame) {
    world.frames(1);
    EXPECT_FALSE(gate->over_the_top()) << "frame " << frame;
    EXPECT_TRUE(gate->way_up->enabled()) << "frame " << frame;
  }
}

// A sign is a board on posts with its words on the face towards the camera;
// nothing of it is solid.
TEST_F(LoopCourse, ASignIsABoardWithItsWordsAndNothingToHit) {
  Object* sign = level->find_child("Welcome");
  ASSERT_NE(sign, nullptr);
  EXPECT_TRUE(sign->get_components_in_children<engine::Collider>().empty());
  Object* face = sign->find_child("Face");
  ASSERT_NE(face, nullptr);
  const auto* renderer = face->get_component<engine::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  ASSERT_NE(renderer->material->main_texture(), nullptr);
  EXPECT_LT(face->position().z, sign->position().z) << "in front of the board, towards the camera";
  EXPECT_NE(sign->find_child("Board"), nullptr);
  EXPECT_NE(sign->find_child("PostLeft"), nullptr);
}

// The ink's bounding box on a sign face, in pixels.
struct Inked {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  int count = 0;
};

Inked ink_of(const engine::Texture& face) {
  Inked box;
  // The rim is dark too: look inside it.
  const int edge = face.height / 10;
  for (int y = edge; y < face.height - edge; ++y) {
    for (int x = edge; x < face.width - edge; ++x) {
      if (face.pixel(x, y).r > 0.5f) continue;
      ++box.count;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// The words fill the board, centred, inside its border, line under line.
TEST(SignFace, PaintsTheWordsLargeAndCentredInsideTheBorder) {
  for (const std::string text : {"GO", "HOLD UP OR W TO RIDE", "LEAN BACK\nIN THE AIR"}) {
    SCOPED_TRACE(text);
    const engine::TextureRef face = content::sign_face(text, 512, 256);
    ASSERT_EQ(face->width, 512);
    const Inked ink = ink_of(*face);
    ASSERT_GT(ink.count, 500) << "no words painted";
    EXPECT_GT(ink.left, 512 / 20);
    EXPECT_LT(ink.right, 512 - 512 / 20);
    EXPECT_NEAR(0.5f * static_cast<float>(ink.left + ink.right), 256.0f, 12.0f);
    EXPECT_NEAR(0.5f * static_cast<float>(ink.top + ink.bottom), 128.0f, 24.0f);
    EXPECT_GT(ink.right - ink.left, 512 / 3) << "as large as fits";
  }
}

}  // namespace
