#include "content/bike.h"

#include "content/material_art.h"
#include "content/sounds.h"
#include "platform/audio.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "ride/body_trigger.h"
#include "ride/motorcycle_controller.h"
#include "ride/parachute_drift.h"
#include "ride/send_collision_to_parent.h"

#include <functional>
#include <map>
#include <string>
#include <utility>

namespace content {
namespace {

using engine::MaterialRef;
using engine::MeshRef;
using engine::Object;
using engine::Quat;
using engine::RigidBody;
using engine::Vec3;
using engine::Vec4;

// --- Tuning ------------------------------------------------------------------
// A light trial bike: the controller's drive impulses (speed 60) spin the
// wheels up almost at once, so the ride is traction-limited, climbs a 25
// degree slope with ease and tops out near 20 m/s. Positions are in the
// bike's frame: origin on the ground midway between the axles, +x forward.

// The wheels touch the ground as balls: a ball rolls smoothly over every
// seam and lip of a course, and the bike never leaves the side-view plane,
// so the tyre's width does not matter.
constexpr float kWheelRadius = 0.33f;
constexpr float kSweptAbove = 22.0f;  // m/s: above the top speed on the flat (60 rad/s on 0.33 m wheels)
constexpr float kWheelWidth = 0.12f;  // for the looks
constexpr float kTyreGrip = 1.0f;
// Off the throttle the bike slows the way a motorcycle does, by about
// 1.4 m/s2 from full speed: the engine holds the rear wheel back and both
// tyres roll with some resistance. Both are the wheels' spin damping (the
// share of spin lost per second), so the engine braking is strongest at
// high revs. The throttle's impulses are far stronger; they lose about
// 0.3 m/s of top speed to it.
constexpr float kEngineBraking = 0.7f;       // rear wheel
constexpr float kRollingResistance = 0.25f;  // front wheel
constexpr float kFrameMass = 1.6f;
constexpr float kWheelMass = 0.45f;
constexpr float kFrontForkMass = 0.25f;
constexpr float kSwingarmMass = 0.3f;
// The frame turns at most this fast: a lean in the air brings the bike round
// in about a second.
constexpr float kFrameMaxTurn = 10.0f;
// Lean torques stronger than the controller's defaults, for a bike this
// size, and a gentle wheelie lift. A lean back held at full speed brings the
// front up to 30 degrees in about 0.8 s and over backwards in 1.3 s (from
// 10 m/s on the throttle: 1.6 and 2 s); a press shorter than a second comes
// back down, so a rider can hold a wheelie with short presses. Standing or
// rolling gently the lean alone does not lift the front.
constexpr float kGroundLean = 250.0f;
constexpr float kWheelieStrength = 2.0f;
// In the air a held lean builds up to a steady turn of about 220 degrees a
// second, and a spin settles to a quarter within half a second once the lean
// is let go: a tap turns the bike some 20 degrees, enough to line it up
// with the landing.
constexpr float kInAirLean = 450.0f;
constexpr float kInAirSpinDamping = 2.0f;  // N m per rad/s
// Front suspension: a slider along the fork.
constexpr float kForkStiffness = 700.0f;  // N/m
constexpr float kForkDamping = 18.0f;     // N s/m
// Rear suspension: the swingarm on a torsion spring.
constexpr float kSwingarmSpring = 120.0f;  // N m/rad
constexpr float kSwingarmDamper = 3.0f;    // N m s/rad

// The rider weighs about as much as the bike, in limbs of not too different
// masses (a chain of very uneven ones is hard to solve), with some damping,
// so that a thrown ragdoll tumbles freely and then comes to rest.
constexpr float kLimbLinearDamping = 0.1f;
constexpr float kLimbAngularDamping = 0.5f;
// A lying ragdoll keeps a faint tremble in its lightest limbs (the solver
// working against joint limits and the ground); it counts as at rest.
constexpr float kLimbSleepSpeed = 0.3f;    // m/s
constexpr float kLimbSleepTurning = 1.5f;  // rad/s

const Vec3 kFrontAxle{0.68f, kWheelRadius, 0.0f};
const Vec3 kRearAxle{-0.68f, kWheelRadius, 0.0f};
const Vec3 kFrameCentre{0.0f, 0.62f, 0.0f};
const Vec3 kSteeringHead{0.46f, 0.92f, 0.0f};
const Vec3 kSwingarmPivot{-0.12f, 0.50f, 0.0f};
constexpr float kSide = -1.0f;  // the camera's side of the bike (-z): pipe and number board

// --- Looks -------------------------------------------------------------------

MaterialRef lit(const char* name, Vec4 color) { return std::make_shared<engine::Material>(name, color); }
MaterialRef textured(const char* name, engine::TextureRef texture) {
  auto m = std::make_shared<engine::Material>(name, Vec4(1.0f));
  m->set_main_texture(std::move(texture));
  return m;
}
MaterialRef glow(const char* name, Vec4 color) {
  return std::make_shared<engine::Material>(name, color, engine::Shading::unlit);
}

struct Looks {
  MaterialRef paint = lit("BikePaint", {0.88f, 0.16f, 0.10f, 1});
  MaterialRef trim = lit("BikeTrim", {0.96f, 0.96f, 0.94f, 1});
  MaterialRef frame = lit("BikeFrame", {0.16f, 0.17f, 0.19f, 1});
  MaterialRef chrome = lit("BikeChrome", {0.78f, 0.80f, 0.84f, 1});
  MaterialRef engine = lit("BikeEngine", {0.42f, 0.43f, 0.46f, 1});
  MaterialRef seat = lit("BikeSeat", {0.07f, 0.07f, 0.08f, 1});
  MaterialRef tyre = textured("BikeTyre", art::tread());
  MaterialRef rim = lit("BikeRim", {0.85f, 0.70f, 0.20f, 1});
  MaterialRef spoke = lit("BikeSpoke", {0.70f, 0.72f, 0.75f, 1});
  MaterialRef lamp = glow("BikeLamp", {1.0f, 0.95f, 0.75f, 1});
  MaterialRef tail_lamp = glow("BikeTailLamp", {0.95f, 0.12f, 0.10f, 1});
  MaterialRef jacket = lit("RiderJacket", {0.12f, 0.32f, 0.78f, 1});
  MaterialRef jacket_stripe = lit("RiderStripe", {0.96f, 0.82f, 0.18f, 1});
  MaterialRef pants = lit("RiderPants", {0.10f, 0.11f, 0.16f, 1});
  MaterialRef boots = lit("RiderBoots", {0.05f, 0.05f, 0.05f, 1});
  MaterialRef gloves = lit("RiderGloves", {0.85f, 0.20f, 0.12f, 1});
  MaterialRef helmet = lit("RiderHelmet", {0.97f, 0.97f, 0.97f, 1});
  MaterialRef helmet_stripe = lit("RiderHelmetStripe", {0.88f, 0.16f, 0.10f, 1});
  MaterialRef visor = lit("RiderVisor", {0.05f, 0.08f, 0.14f, 1});
  MaterialRef canopy = lit("ParachuteCanopy", {0.98f, 0.52f, 0.10f, 1});
  MaterialRef canopy_top = lit("ParachuteTop", {0.97f, 0.97f, 0.97f, 1});
  MaterialRef cord = lit("ParachuteCord", {0.85f, 0.85f, 0.80f, 1});
  MaterialRef fire_core = glow("FireCore", {1.0f, 0.92f, 0.45f, 1});
};

const Looks& looks() {
  static const Looks l;
  return l;
}

struct Shapes {
  MeshRef box = engine::meshes::box({1, 1, 1});
  MeshRef cylinder = engine::meshes::cylinder(1.0f, 1.0f, 16);
  MeshRef sphere = engine::meshes::sphere(1.0f, 16);
  MeshRef tyre = engine::meshes::torus(kWheelRadius - 0.055f, 0.055f, 36, 12);
  MeshRef rim = engine::meshes::torus(kWheelRadius - 0.11f, 0.016f, 36, 8);
  MeshRef tank = engine::meshes::extrude(
      {{-0.20f, -0.08f}, {0.22f, -0.06f}, {0.26f, 0.04f}, {0.14f, 0.12f}, {-0.16f, 0.10f}}, 0.26f, 0.0f);
  std::map<std::pair<float, float>, MeshRef> capsules;

  const MeshRef& capsule(float radius, float height) {
    MeshRef& m = capsules[{radius, height}];
    if (!m) m = engine::meshes::capsule(radius, height, 14);
    return m;
  }
};

Shapes& shapes() {
  static Shapes s;
  return s;
}

// --- Building helpers ----------------------------------------------------------

// A rotation whose local +y runs along `d`, keeping local z near world z
// (everything on the bike lies in side-view planes).
Quat along(Vec3 d) {
  const Vec3 y = glm::normalize(d);
  Vec3 z = Vec3(0, 0, 1) - y * y.z;
  if (glm::length(z) < 1e-4f) z = Vec3(1, 0, 0) - y * y.x;
  z = glm::normalize(z);
  const Vec3 x = glm::cross(y, z);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Quat euler(Vec3 degrees) { return engine::quat_from_euler_degrees(degrees); }

// A child placed at a pose given in the bike's frame.
Object& part(Object& bike, Object& parent, const std::string& name, Vec3 position,
             Quat rotation = engine::identity_rotation()) {
  Object& o = bike.scene().create(name, &parent);
  o.set_position(bike.transform_point(position));
  o.set_rotation(bike.rotation() * rotation);
  return o;
}

// A shape that only shows: a child with a mesh, placed in its parent's frame.
Object& visual(Object& parent, const std::string& name, const MeshRef& mesh, const MaterialRef& material, Vec3 position,
               Quat rotation = engine::identity_rotation(), Vec3 scale = Vec3(1.0f)) {
  Object& o = parent.scene().create(name, &parent);
  o.set_local_position(position);
  o.set_local_rotation(rotation);
  o.set_local_scale(scale);
  o.add_component<engine::MeshRenderer>(mesh, material);
  return o;
}

Object& block(Object& parent, const std::string& name, const MaterialRef& m, Vec3 centre, Vec3 size,
              Quat rotation = engine::identity_rotation()) {
  return visual(parent, name, shapes().box, m, centre, rotation, size);
}

// A round bar from a to b (parent frame).
Object& tube(Object& parent, const std::string& name, const MaterialRef& m, Vec3 a, Vec3 b, float radius) {
  return visual(parent, name, shapes().cylinder, m, (a + b) * 0.5f, along(b - a),
                Vec3(radius, glm::length(b - a), radius));
}

Object& ball(Object& parent, const std::string& name, const MaterialRef& m, Vec3 centre, Vec3 radii) {
  return visual(parent, name, shapes().sphere, m, centre, engine::identity_rotation(), radii);
}

void tag_all(Object& o, const char* tag) {
  o.set_tag(tag);
  for (Object* c : o.children()) tag_all(*c, tag);
}

// --- The machine -----------------------------------------------------------------

void frame_looks(Object& frame) {
  const Looks& l = looks();
  // Body-local: the frame body sits at kFrameCentre.
  auto at = [](Vec3 bike) { return bike - kFrameCentre; };
  visual(frame, "Tank", shapes().tank, l.paint, at({0.18f, 0.84f, 0}));
  block(frame, "TankStripe", l.trim, at({0.16f, 0.86f, 0}), {0.30f, 0.035f, 0.265f});
  block(frame, "Seat", l.seat, at({-0.24f, 0.86f, 0}), {0.52f, 0.07f, 0.22f}, euler({0, 0, 4}));
  block(frame, "SidePanel", l.paint, at({-0.32f, 0.74f, 0}), {0.32f, 0.16f, 0.25f}, euler({0, 0, 6}));
  block(frame, "NumberBoard", l.trim, at({-0.30f, 0.74f, 0.13f * kSide}), {0.22f, 0.12f, 0.01f}, euler({0, 0, 6}));
  block(frame, "Engine", l.engine, at({0.04f, 0.46f, 0}), {0.34f, 0.28f, 0.20f});
  for (int i = 0; i < 4; ++i) {
    block(frame, "Fin" + std::to_string(i), l.chrome, at({0.10f + 0.035f * static_cast<float>(i), 0.64f, 0}),
          {0.012f, 0.09f, 0.22f}, euler({0, 0, -18}));
  }
  tube(frame, "TopTube", l.frame, at(kSteeringHead), at({-0.36f, 0.78f, 0}), 0.025f);
  tube(frame, "DownTube", l.frame, at(kSteeringHead - Vec3(0.02f, 0.06f, 0)), at({0.16f, 0.36f, 0}), 0.028f);
  tube(frame, "CradleTube", l.frame, at({0.16f, 0.36f, 0}), at(kSwingarmPivot), 0.025f);
  tube(frame, "SeatTube", l.frame, at(kSwingarmPivot), at({-0.30f, 0.80f, 0}), 0.022f);
  tube(frame, "SteeringHead", l.frame, at(kSteeringHead + Vec3(0.02f, -0.06f, 0)),
       at(kSteeringHead + Vec3(-0.02f, 0.06f, 0)), 0.04f);
  // Exhaust on the near side: down from the cylinder, back and up to the silencer.
  const float z = 0.15f * kSide;
  tube(frame, "Header", l.chrome, at({0.20f, 0.58f, z}), at({0.16f, 0.34f, z}), 0.025f);
  tube(frame, "Pipe", l.chrome, at({0.16f, 0.34f, z}), at({-0.30f, 0.50f, z}), 0.025f);
  tube(frame, "Silencer", l.engine, at({-0.30f, 0.52f, z}), at({-0.64f, 0.66f, z}), 0.055f);
  tube(frame, "SilencerTip", l.chrome, at({-0.64f, 0.66f, z}), at({-0.68f, 0.68f, z}), 0.035f);
  // Bars, grips, lamp and fenders.
  const Vec3 bars{0.40f, 1.10f, 0};
  tube(frame, "BarRiser", l.frame, at(kSteeringHead + Vec3(-0.02f, 0.06f, 0)), at(bars), 0.02f);
  tube(frame, "Handlebar", l.frame, at(bars - Vec3(0, 0, 0.32f)), at(bars + Vec3(0, 0, 0.32f)), 0.014f);
  tube(frame, "GripLeft", l.seat, at(bars - Vec3(0, 0, 0.32f)), at(bars - Vec3(0, 0, 0.22f)), 0.02f);
  tube(frame, "GripRight", l.seat, at(bars + Vec3(0, 0, 0.22f)), at(bars + Vec3(0, 0, 0.32f)), 0.02f);
  block(frame, "NumberPlate", l.trim, at({0.56f, 0.98f, 0}), {0.03f, 0.16f, 0.20f}, euler({0, 0, 18}));
  ball(frame, "Headlight", l.lamp, at({0.585f, 0.97f, 0}), {0.02f, 0.05f, 0.05f});
  block(frame, "RearFender", l.paint, at({-0.66f, 0.78f, 0}), {0.42f, 0.025f, 0.12f}, euler({0, 0, 16}));
  block(frame, "TailLight", l.tail_lamp, at({-0.86f, 0.86f, 0}), {0.03f, 0.03f, 0.07f}, euler({0, 0, 16}));
}

void wheel_looks(Object& wheel, bool front) {
  const Looks& l = looks();
  visual(wheel, "Tyre", shapes().tyre, l.tyre, {0, 0, 0});
  visual(wheel, "Rim", shapes().rim, l.rim, {0, 0, 0});
  visual(wheel, "Hub", shapes().cylinder, l.chrome, {0, 0, 0}, euler({90, 0, 0}), {0.045f, kWheelWidth * 0.9f, 0.045f});
  if (front) {
    visual(wheel, "BrakeDisc", shapes().cylinder, l.chrome, {0, 0, 0.045f * kSide}, euler({90, 0, 0}),
           {0.11f, 0.006f, 0.11f});
  } else {
    visual(wheel, "Sprocket", shapes().cylinder, l.engine, {0, 0, -0.045f * kSide}, euler({90, 0, 0}),
           {0.09f, 0.008f, 0.09f});
  }
  // Spokes laced from both sides of the hub, so the wheel shows its spin.
  const int spokes = 12;
  for (int i = 0; i < spokes; ++i) {
    const float a = 2.0f * engine::kPi * static_cast<float>(i) / spokes;
    const float side = (i % 2 ? 0.03f : -0.03f);
    const Vec3 hub(std::cos(a) * 0.04f, std::sin(a) * 0.04f, side);
    const Vec3 rim(std::cos(a + 0.25f) * (kWheelRadius - 0.11f), std::sin(a + 0.25f) * (kWheelRadius - 0.11f), 0.0f);
    tube(wheel, "Spoke" + std::to_string(i), l.spoke, hub, rim, 0.004f);
  }
}

// The fire a wheel bursts into on a bomb: particles that rise in the world
// whichever way the wheel lies, round a glowing core. Hidden until then.
void flame(Object& wheel, SendCollisionToParent& reporter) {
  const Looks& l = looks();
  Object& f = wheel.scene().create("flame", &wheel);
  auto& burst = f.add_component<engine::ParticleEmitter>();
  burst.emission().rate_over_time = 220.0f;
  burst.lifetime = 0.55f;
  burst.start_speed = 1.4f;
  burst.spread = 0.9f;
  burst.start_size = 0.5f;
  burst.end_size = 0.06f;
  burst.start_color = {1.0f, 0.82f, 0.30f, 1.0f};
  burst.end_color = {0.9f, 0.16f, 0.04f, 0.0f};
  burst.gravity = {0.0f, 6.0f, 0.0f};
  burst.max_particles = 160;
  ball(f, "FireCore", l.fire_core, {0, 0.02f, 0}, Vec3(0.16f));
  f.set_active(false);
  reporter.flame = &f;
}

// --- The rider -------------------------------------------------------------------

struct Limb {
  const char* name;
  Vec3 from;  // the joint with its parent, bike frame
  Vec3 to;    // the far end
  float radius;
  float mass;
  float swing1, swing2, twist;  // degrees either way from the seated pose
};

// A limb: a kinematic body (until the crash) along from -> to, a capsule,
// a ragdoll joint at `from` to its parent, and a capsule to show.
Object& limb(Object& bike, Object& parent, RigidBody& parent_body, const Limb& s, const MaterialRef& look) {
  Object& o = part(bike, parent, s.name, s.from, along(s.to - s.from));
  const float length = glm::length(s.to - s.from);
  auto& body = o.add_component<RigidBody>();
  body.mass = s.mass;
  body.linear_damping = kLimbLinearDamping;
  body.angular_damping = kLimbAngularDamping;
  body.sleep_linear_speed = kLimbSleepSpeed;
  body.sleep_angular_speed = kLimbSleepTurning;
  body.set_kinematic(true);
  auto& capsule = o.add_component<engine::CapsuleCollider>();
  capsule.radius = s.radius;
  capsule.height = length + s.radius;
  capsule.center = {0, 0.5f * length, 0};
  capsule.friction = 0.7f;
  auto& joint = o.add_component<engine::RagdollJoint>();
  joint.connected_body = &parent_body;
  joint.twist_axis = {0, 1, 0};
  joint.swing_axis = {0, 0, 1};
  joint.swing1_degrees = s.swing1;
  joint.swing2_degrees = s.swing2;
  joint.twist_min_degrees = -s.twist;
  joint.twist_max_degrees = s.twist;
  visual(o, "Mesh", shapes().capsule(s.radius, length + s.radius), look, {0, 0.5f * length, 0});
  return o;
}

RigidBody& body_of(Object& o) { return *o.get_component<RigidBody>(); }

Object& rider(Object& bike, Object& frame) {
  const Looks& l = looks();
  const Vec3 hips{-0.22f, 0.94f, 0};
  Object& pelvis = part(bike, frame, "rider", hips);
  auto& pelvis_body = pelvis.add_component<RigidBody>();
  pelvis_body.mass = 0.45f;
  pelvis_body.linear_damping = kLimbLinearDamping;
  pelvis_body.angular_damping = kLimbAngularDamping;
  pelvis_body.sleep_linear_speed = kLimbSleepSpeed;
  pelvis_body.sleep_angular_speed = kLimbSleepTurning;
  pelvis_body.set_kinematic(true);
  auto& seat = pelvis.add_component<engine::CapsuleCollider>();
  seat.radius = 0.1f;
  seat.height = 0.34f;
  seat.direction = 2;
  visual(pelvis, "Mesh", shapes().capsule(0.1f, 0.34f), l.pants, {0, 0, 0}, euler({90, 0, 0}));

  Object& torso = limb(bike, pelvis, pelvis_body,
                       {"torso", {-0.20f, 1.00f, 0}, {0.02f, 1.40f, 0}, 0.12f, 0.55f, 25, 15, 15}, l.jacket);
  block(torso, "Stripe", l.jacket_stripe, {0, 0.26f, 0}, {0.245f, 0.05f, 0.245f});
  Object& head = limb(bike, torso, body_of(torso),
                      {"head", {0.05f, 1.46f, 0}, {0.10f, 1.66f, 0}, 0.13f, 0.35f, 35, 25, 40}, l.helmet);
  // The helmet: shell, stripe, chin guard and a dark visor on the riding side.
  ball(head, "HelmetStripe", l.helmet_stripe, {0, 0.12f, 0}, {0.135f, 0.05f, 0.05f});
  block(head, "Visor", l.visor, {0.09f, 0.10f, 0}, {0.06f, 0.08f, 0.2f});
  block(head, "ChinGuard", l.helmet, {0.1f, 0.02f, 0}, {0.08f, 0.06f, 0.16f});
  head.find_child("Mesh")->set_local_scale({1.0f, 0.8f, 1.0f});

  for (int side : {-1, 1}) {
    const float z = static_cast<float>(side);
    const std::string s = side < 0 ? "Left" : "Right";
    Object& upper_arm =
        limb(bike, torso, body_of(torso),
             {"upperArm", {0.02f, 1.37f, 0.19f * z}, {0.20f, 1.20f, 0.25f * z}, 0.045f, 0.28f, 70, 50, 45}, l.jacket);
    upper_arm.set_name("upperArm" + s);
    Object& lower_arm =
        limb(bike, upper_arm, body_of(upper_arm),
             {"lowerArm", {0.20f, 1.20f, 0.25f * z}, {0.40f, 1.12f, 0.26f * z}, 0.04f, 0.22f, 50, 20, 30}, l.jacket);
    lower_arm.set_name("lowerArm" + s);
    ball(lower_arm, "Glove", l.gloves, {0, 0.2f, 0}, Vec3(0.05f));
    Object& upper_leg =
        limb(bike, pelvis, pelvis_body,
             {"upperLeg", {-0.20f, 0.92f, 0.11f * z}, {0.12f, 0.88f, 0.19f * z}, 0.065f, 0.4f, 50, 25, 20}, l.pants);
    upper_leg.set_name("upperLeg" + s);
    Object& lower_leg =
        limb(bike, upper_leg, body_of(upper_leg),
             {"lowerLeg", {0.12f, 0.88f, 0.19f * z}, {-0.05f, 0.50f, 0.19f * z}, 0.05f, 0.32f, 50, 15, 25}, l.pants);
    lower_leg.set_name("lowerLeg" + s);
    block(lower_leg, "Boot", l.boots, {0.03f, 0.34f, 0}, {0.16f, 0.14f, 0.11f}, euler({0, 0, 20}));
  }

  // The volume that meets the ground when the rider does.
  Object& sensor = part(bike, torso, "RiderTrigger", {-0.09f, 1.20f, 0}, along({0.22f, 0.40f, 0}));
  auto& volume = sensor.add_component<engine::CapsuleCollider>();
  volume.is_trigger = true;
  volume.radius = 0.15f;
  volume.height = 0.75f;
  volume.center = {0, 0.08f, 0};
  sensor.add_component<BodyTrigger>();
  return pelvis;
}

// The mode-1 victory: the rider floating down under a canopy. Hidden until used.
void parachute_man(Object& bike, Object& frame) {
  const Looks& l = looks();
  Object& p = part(bike, frame, "ParachuteMan", {-0.1f, 1.0f, 0});
  ball(p, "Canopy", l.canopy, {0, 3.0f, 0}, {1.7f, 0.55f, 1.7f});
  ball(p, "CanopyTop", l.canopy_top, {0, 3.38f, 0}, {0.7f, 0.2f, 0.7f});
  for (int i = 0; i < 4; ++i) {
    const float x = i % 2 ? 1.45f : -1.45f;
    const float z = i < 2 ? 0.8f : -0.8f;
    tube(p, "Cord" + std::to_string(i), l.cord, {x, 2.75f, z}, {0, 1.15f, 0}, 0.01f);
  }
  visual(p, "Body", shapes().capsule(0.13f, 0.55f), l.jacket, {0, 0.85f, 0});
  ball(p, "Helmet", l.helmet, {0, 1.30f, 0}, Vec3(0.14f));
  block(p, "Visor", l.visor, {0.0f, 1.28f, -0.11f}, {0.18f, 0.07f, 0.04f});
  for (float z : {-0.1f, 0.1f}) {
    tube(p, z < 0 ? "LegLeft" : "LegRight", l.pants, {0, 0.62f, z}, {0.02f, 0.15f, z * 1.4f}, 0.055f);
    tube(p, z < 0 ? "ArmLeft" : "ArmRight", l.jacket, {0, 1.05f, z * 1.8f}, {0, 1.55f, z * 2.6f}, 0.04f);
  }
  p.add_component<ParachuteDrift>();
  p.set_active(false);
}

// A wheel at `axle`: a rolling sphere with its mount (`join` adds the joint
// to what carries it), its contact reporter, its looks and its flame.
RigidBody& wheel(Object& bike, const char* name, Vec3 axle, bool front, const std::function<void(Object&)>& join) {
  Object& w = part(bike, bike, name, axle);
  auto& body = w.add_component<RigidBody>();
  body.mass = kWheelMass;
  body.angular_damping = front ? kRollingResistance : kEngineBraking;
  body.set_interpolate(true);
  // Swept against the ground when it moves faster than the bike rides, so a
  // landing from high up cannot carry the wheel through it in one step.
  body.set_collision_detection(engine::CollisionDetection::continuous);
  body.set_continuous_above_speed(kSweptAbove);
  auto& tyre = w.add_component<engine::SphereCollider>();
  tyre.radius = kWheelRadius;
  tyre.friction = kTyreGrip;
  join(w);
  auto& reporter = w.add_component<SendCollisionToParent>();
  reporter.isFront = front;
  wheel_looks(w, front);
  flame(w, reporter);
  return body;
}

void build_bike(Object& bike) {
  engine::Scene& scene = bike.scene();
  const Looks& l = looks();
  const int motorcycle_layer = scene.layer("Motorcycle");
  const int ragdoll_layer = scene.layer("Ragdoll");
  auto& controller = bike.add_component<Motorcycle_Controller>();

  // The frame, held in the side-view plane until the crash.
  Object& frame = part(bike, bike, "body", kFrameCentre);
  auto& frame_body = frame.add_component<RigidBody>();
  frame_body.mass = kFrameMass;
  frame_body.set_constraints({false, false, true, true, true, false});
  frame_body.set_max_angular_velocity(kFrameMaxTurn);
  frame_body.set_interpolate(true);
  auto& frame_box = frame.add_component<engine::BoxCollider>();
  frame_box.size = {0.9f, 0.30f, 0.24f};
  frame_box.center = {0.02f, 0.0f, 0.0f};
  Object& looks_root = scene.create("Frame", &frame);
  frame_looks(looks_root);
  Object& exhaust = part(bike, frame, "exhaustParticle", {-0.70f, 0.68f, 0.15f * kSide});
  auto& smoke = exhaust.add_component<engine::ParticleEmitter>();
  smoke.emission().rate_over_time = 1.0f;
  smoke.lifetime = 0.75f;
  smoke.start_speed = 1.0f;
  smoke.direction = {-1.0f, 0.35f, 0.0f};
  smoke.spread = 0.35f;
  smoke.start_size = 0.16f;
  smoke.end_size = 0.75f;
  smoke.start_color = {0.58f, 0.58f, 0.62f, 0.42f};
  smoke.end_color = {0.75f, 0.75f, 0.78f, 0.0f};
  smoke.gravity = {0.0f, 0.6f, 0.0f};
  smoke.max_particles = 64;
  Object& seated = rider(bike, frame);
  parachute_man(bike, frame);
  Object& idle = part(bike, frame, "IdleAudio", kFrameCentre);
  auto& idle_source = idle.add_component<engine::AudioSource>();
  idle_source.clip = sounds::engine_idle();
  idle_source.loop = true;
  idle_source.play_on_enable = true;
  idle_source.set_volume(0.2f);
  Object& throttle = part(bike, frame, "ThrottleAudio", kFrameCentre);
  auto& throttle_source = throttle.add_component<engine::AudioSource>();
  throttle_source.clip = sounds::engine_throttle();
  throttle_source.loop = true;
  throttle_source.play_on_enable = true;
  throttle_source.set_volume(0.5f);

  // The front end: a fork fixed to the frame, the wheel sprung along it.
  const Vec3 fork_line = kFrontAxle - kSteeringHead;
  Object& fork = part(bike, bike, "frontFork", kSteeringHead, along(-fork_line));
  auto& fork_body = fork.add_component<RigidBody>();
  fork_body.mass = kFrontForkMass;
  fork_body.set_interpolate(true);
  fork.add_component<engine::FixedJoint>().connected_body = &frame_body;
  const float fork_length = glm::length(fork_line);
  for (float z : {-0.085f, 0.085f}) {
    tube(fork, z < 0 ? "StanchionLeft" : "StanchionRight", l.chrome, {0, -0.05f, z}, {0, -fork_length * 0.6f, z},
         0.022f);
    tube(fork, z < 0 ? "SliderLeft" : "SliderRight", l.frame, {0, -fork_length * 0.55f, z}, {0, -fork_length, z},
         0.028f);
  }
  block(fork, "TripleClamp", l.frame, {0, -0.04f, 0}, {0.06f, 0.04f, 0.22f});
  block(fork, "FrontFender", l.paint, {0.02f, -fork_length + kWheelRadius + 0.06f, 0}, {0.10f, 0.02f, 0.12f},
        euler({0, 0, 70}));

  RigidBody& front_body = wheel(bike, "frontWheel", kFrontAxle, true, [&](Object& front) {
    auto& spring = front.add_component<engine::WheelJoint>();
    spring.connected_body = &fork_body;
    spring.axis = {0, 0, 1};
    spring.suspension_axis = {0, 1, 0};  // up the fork
    spring.stiffness = kForkStiffness;
    spring.damping = kForkDamping;
    spring.travel_min = -0.04f;
    spring.travel_max = 0.14f;
  });

  // The back end: a swingarm pivoting in the frame on a spring, the wheel
  // turning at its end.
  Object& swingarm = part(bike, bike, "rearFork", kSwingarmPivot);
  auto& swingarm_body = swingarm.add_component<RigidBody>();
  swingarm_body.mass = kSwingarmMass;
  swingarm_body.set_interpolate(true);
  auto& pivot = swingarm.add_component<engine::HingeJoint>();
  pivot.connected_body = &frame_body;
  pivot.use_spring = true;
  pivot.spring = kSwingarmSpring;
  pivot.damper = kSwingarmDamper;
  pivot.use_limits = true;
  pivot.min_degrees = -16.0f;  // the wheel up: compression
  pivot.max_degrees = 8.0f;
  const Vec3 arm = kRearAxle - kSwingarmPivot;
  for (float z : {-0.09f, 0.09f}) {
    tube(swingarm, z < 0 ? "ArmLeft" : "ArmRight", l.frame, {0, 0, z}, Vec3(arm.x, arm.y, z), 0.022f);
  }
  tube(swingarm, "Shock", l.rim, {-0.18f, 0.05f, 0}, {-0.06f, 0.36f, 0}, 0.03f);

  RigidBody& rear_body = wheel(bike, "rearWheel", kRearAxle, false, [&](Object& rear) {
    rear.add_component<engine::HingeJoint>().connected_body = &swingarm_body;
  });

  controller.body = &frame_body;
  controller.rider = &body_of(seated);
  controller.frontFork = &fork_body;
  controller.frontWheel = &front_body;
  controller.rearFork = &swingarm_body;
  controller.rearWheel = &rear_body;
  controller.Bike = &bike;
  controller.inAirRotationSpeed = kInAirLean;
  controller.groundedWeightFactor = kGroundLean;
  controller.wheelieStrength = kWheelieStrength;
  controller.inAirSpinDamping = kInAirSpinDamping;
  controller.exhaustParticle = &smoke;
  controller._IdleAudio = &idle_source;
  controller._ThrottleAudio = &throttle_source;

  tag_all(bike, "Player");
  bike.set_layer_recursive(motorcycle_layer);
  seated.set_layer_recursive(ragdoll_layer);
  if (auto* sensor = seated.get_component_in_children<BodyTrigger>(true)) {
    sensor->object().set_layer(scene.layer("RiderSensor"));
  }
}

}  // namespace

engine::ObjectTemplate bike_template() {
  return engine::ObjectTemplate("MotoCS", build_bike, "bike physics " + std::to_string(kBikePhysicsVersion));
}

}  // namespace content
