/*
 * Builds a complete ride scene from boxes and one extruded ground profile, with positions along x
 * taken from TestCourseLayout. build_course sets up sky and sun, then the ground, bounds, bomb and
 * wall, and last the camera, the bike and the controls. The order matters at the end, where the
 * bike has to exist before the CourseStart object that frees its wheels. The materials live in one
 * shared CourseLooks, and input from the on-screen buttons reaches the bike through a
 * PreviewRider.
 */
#include "content/test_course.h"

#include "content/bike.h"
#include "content/camera_rig.h"
#include "content/level_builder.h"
#include "content/ride_buttons.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/world.h"
#include "ride/course_bounds.h"
#include "ride/motorcycle_controller.h"
#include "ride/preview_rider.h"

#include <cmath>
#include <string>
#include <vector>

namespace content {
namespace {

using engine::MaterialRef;
using engine::Object;
using engine::Vec3;
using engine::Vec4;
using Layout = TestCourseLayout;

constexpr float kDepth = 6.0f;  // the course's width along z

// The member initialisers call the static helpers below, so constructing this struct makes every
// material of the course at once.
struct CourseLooks {
  MaterialRef ground = textured("CourseGround", {0.58f, 0.46f, 0.30f, 1}, {0.42f, 0.50f, 0.24f, 1}, 0.25f);
  MaterialRef concrete = textured("CourseConcrete", {0.70f, 0.70f, 0.68f, 1}, {0.58f, 0.58f, 0.57f, 1}, 0.5f);
  MaterialRef bomb = std::make_shared<engine::Material>("CourseBomb", Vec4(0.85f, 0.12f, 0.08f, 1));
  MaterialRef hazard = std::make_shared<engine::Material>("CourseHazard", Vec4(0.98f, 0.82f, 0.10f, 1));
  MaterialRef sky = sky_gradient();

  static MaterialRef textured(const char* name, Vec4 a, Vec4 b, float repeats_per_metre) {
    auto m = std::make_shared<engine::Material>(name, Vec4(1.0f));
    // The texture's name comes from the material's, so "CourseGround" gets "CourseGroundTexture".
    m->set_main_texture(engine::textures::noise(std::string(name) + "Texture", a, b, 128, 8.0f, 7));
    m->set_texture_scale(repeats_per_metre);
    return m;
  }
  static MaterialRef sky_gradient() {
    auto m =
        std::make_shared<engine::Material>("CourseSky", Vec4(0.24f, 0.47f, 0.86f, 1), engine::Shading::sky_gradient);
    m->set_color2({0.82f, 0.89f, 0.97f, 1});
    return m;
  }
};

const CourseLooks& looks() {
  // Made on the first call rather than at program start, then shared by every later build of the
  // course.
  static const CourseLooks l;
  return l;
}

// A solid box from x0 to x1 whose top is at `top`.
Object& slab(engine::Scene& scene, Object& course, const std::string& name, float x0, float x1, float top,
             float thickness, const MaterialRef& material, const char* tag) {
  Object& o = scene.create(name, &course);
  // Collider and mesh share this size, so what is seen is what is hit. The wall, from x 360 to 361
  // with top and thickness 6, gets size (1, 6, 6) and centre (360.5, 3, 0), which puts its foot on
  // the ground at y 0.
  const Vec3 size(x1 - x0, thickness, kDepth);
  o.set_position({0.5f * (x0 + x1), top - 0.5f * thickness, 0});
  o.set_tag(tag);
  o.add_component<engine::BoxCollider>().size = size;
  o.add_component<engine::MeshRenderer>(engine::meshes::box(size, 2.0f), material);
  return o;
}

// The ground's side profile, counter-clockwise in x-y: one triangle mesh,
// so nothing rolling on it meets a seam between two pieces.
std::vector<engine::Vec2> ground_profile() {
  const float lip = Layout::kLip;
  const float landing = lip + Layout::kGap;
  const float deck_end = landing + 22.0f;
  // The slope's run is its height over the tangent of its angle: 2.5 / tan 15° is about 9.33 m.
  // With the landing at x 53.36 and the deck's end at 75.36, the slope meets the flat near x
  // 84.69.
  const float slope_end = deck_end + Layout::kRampHeight / std::tan(15.0f * engine::kDegToRad);
  const float end = Layout::kWall + 40.0f;
  const float h = Layout::kRampHeight;
  // The points go along the underside to the far end, then back over the surface towards the
  // start. The pit's floor at -3 stays above the underside at -6, so the ground remains one closed
  // piece. The 25 degree ramp is not computed: it follows from 2.5 m of rise over 5.36 m, so
  // kRampStart, kRampHeight and kLip have to change together.
  return {{-20.0f, -6.0f},  {end, -6.0f}, {end, 0.0f}, {slope_end, 0.0f},          {deck_end, h}, {landing, h},
          {landing, -3.0f}, {lip, -3.0f}, {lip, h},    {Layout::kRampStart, 0.0f}, {-20.0f, 0.0f}};
}

void bomb(engine::Scene& scene, Object& course) {
  const CourseLooks& l = looks();
  Object& b = scene.create("Bomb", &course);
  const Vec3 size(0.7f, 0.5f, 1.6f);
  // Half the box's height of 0.5, so it rests on the flat at y 0.
  b.set_position({Layout::kBomb, 0.25f, 0});
  b.set_tag("bomb");
  b.add_component<engine::BoxCollider>().size = size;
  b.add_component<engine::MeshRenderer>(engine::meshes::box(size), l.bomb);
  for (int i = 0; i < 3; ++i) {
    Object& stripe = scene.create("Stripe" + std::to_string(i), &b);
    stripe.set_local_position({0, 0, -0.5f + 0.5f * static_cast<float>(i)});
    // Each stripe is 0.02 larger than the box in x and y, so it stands 0.01 proud and its faces
    // don't coincide with the box's. Stripes have no collider, which leaves the plain box as the
    // shape that is hit.
    stripe.add_component<engine::MeshRenderer>(engine::meshes::box({0.72f, 0.52f, 0.12f}), l.hazard);
  }
}

// Frees the bike's wheels on the course's first frame: there is no
// count-down. It runs after the bike's own start-up, which locks them (the
// bike is created first, and first-frame hooks run in creation order).
class CourseStart : public engine::Component {
 public:
  void start() override {
    if (Motorcycle_Controller::Instance) Motorcycle_Controller::Instance->UnFreezeWheels();
  }
};

// Keys, a gamepad and the on-screen buttons drive the bike.
void preview_controls(engine::Scene& scene) {
  Object& rider_object = scene.create("PreviewRider");
  // The button callbacks outlive this function, so they keep a Ref and test it on every press and
  // release before using it.
  engine::Ref<PreviewRider> rider(rider_object.add_component<PreviewRider>());
  Object& canvas = scene.create("Canvas");
  canvas.add_component<engine::UiRect>().stretch();
  canvas.add_component<engine::UiCanvas>();
  Object& controls = ui::screen(canvas, "Controls", true);
  // Makes the pair of callbacks for one button: the first, for the press, passes true and the
  // second, for the release, passes false.
  auto hold = [rider](PreviewRider::Control control) {
    return HoldBinding{[rider, control] {
      if (rider) rider->hold(control, true);
                       },
                       [rider, control] {
      if (rider) rider->hold(control, false);
    }};
  };
  // The bindings are matched by position, so their order has to stay back, forward, brake,
  // accelerate, jump.
  build_ride_buttons(
      controls, ui::Skin::make(),
      {hold(PreviewRider::Control::back), hold(PreviewRider::Control::forward), hold(PreviewRider::Control::brake),
       hold(PreviewRider::Control::accelerate), hold(PreviewRider::Control::jump)});
}

void build_course(engine::Scene& scene) {
  const CourseLooks& l = looks();
  engine::World& world = scene.world();
  // Without a renderer only the sky and ambient light are skipped; the objects are created all the
  // same.
  if (world.has_renderer()) {
    world.renderer().set_sky(l.sky);
    world.renderer().set_ambient_light({0.40f, 0.43f, 0.50f});
  }
  Object& sun = scene.create("Sun");
  sun.set_rotation(engine::look_rotation({0.35f, -0.8f, 0.5f}));
  sun.add_component<engine::Light>();

  Object& course = scene.create("TestCourse");
  Object& start = scene.create("Start", &course);
  start.set_position({0, 0, 0});

  Object& ground = scene.create("Ground", &course);
  ground.set_tag("Ground");
  const engine::MeshRef profile = engine::meshes::extrude(ground_profile(), kDepth, 4.0f);
  auto& surface = ground.add_component<engine::MeshCollider>();
  // The collider uses the very mesh that is drawn, so the wheels meet the surface the player sees.
  surface.mesh = profile;
  surface.friction = 0.9f;
  ground.add_component<engine::MeshRenderer>(profile, l.ground);
  // A bike that reverses off the back or falls off the course ends its ride.
  Object& bounds = scene.create("CourseBounds", &course);
  // These figures repeat the back end (x -20) and the pit floor (y -3) from ground_profile, and
  // must follow if that outline changes.
  bounds.set_position({-20.0f, -3.0f - content::kBelowLowestGround, 0});
  bounds.add_component<CourseBounds>();
  bomb(scene, course);
  slab(scene, course, "Wall", Layout::kWall, Layout::kWall + 1.0f, 6.0f, 6.0f, l.concrete, "Untagged");

  player_camera(scene, course_camera_view());
  // Start is at the origin, which gives the bike 40 m of flat before the ramp.
  scene.instantiate(bike_template(), start.position(), engine::identity_rotation());
  scene.create("CourseStart").add_component<CourseStart>();
  preview_controls(scene);
}

}  // namespace

engine::SceneDefinition test_course() { return engine::SceneDefinition{kTestCourse, build_course}; }

}  // namespace content
