#include "ride/demo_rider.h"

#include "platform/physics.h"
#include "platform/time.h"
#include "platform/world.h"
#include "ride/motorcycle_controller.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRayLength = 40.0f;
constexpr float kGravity = 9.81f;
constexpr float kWheelRadius = 0.33f;  // the bike's wheels, near enough
constexpr float kTopSpeed = 19.5f;     // the bike's top speed on the flat, m/s

// Reading the course: finely where a barrel or kerb may have to be hopped,
// more coarsely further on.
constexpr float kFineStep = 0.25f;
constexpr float kFineReach = 20.0f;
constexpr float kCoarseStep = 0.5f;
// Each look down starts this far above the surface seen last, so that it
// finds the ground climbing ahead and looks under anything overhead.
constexpr float kLookFrom = 3.0f;

// Where the ground falls away faster than this (metres per metre) the bike
// leaves it: the lip of a jump.
constexpr float kLipDrop = 1.2f;
// A kerb: a rise of at least kKerbMin and at most kKerbMax within one fine
// step, with flat ground behind it (a ramp rises over several).
constexpr float kKerbMin = 0.25f;
constexpr float kKerbMax = 0.8f;

// A landing the bike rides away from: ground for this long after it without
// another lip, after a fall of at most kMaxFall from the top of the flight.
constexpr float kRunOut = 2.5f;
constexpr float kMaxFall = 12.0f;

// The speeds it weighs at a lip, m/s: from what the bike reaches on the
// flat down to a crawl.
constexpr float kSlowest = 4.0f;
constexpr float kSpeedStep = 0.5f;

// Of a hop's flight (3.6 m/s up): the wheels are over a 0.4 m barrel from
// about 0.14 s after the press to about 0.6 s.
constexpr float kHopEarliest = 0.12f;

float wrap(float angle) { return std::atan2(std::sin(angle), std::cos(angle)); }

// What a look at the course sees: not the bike and its rider, nor a loop,
// which is ridden through.
std::uint32_t course_mask(engine::Scene& scene) {
  return ~((1u << scene.layer("Motorcycle")) | (1u << scene.layer("Ragdoll")) | (1u << scene.layer("Loop")));
}

}  // namespace

std::optional<float> DemoRider::ground_at(float x, float from_y, engine::Vec3* normal) const {
  if (!world().has_physics()) return std::nullopt;
  const auto hit = world().physics().raycast({x, from_y, 0.0f}, {0.0f, -1.0f, 0.0f}, kRayLength, course_mask(scene()));
  if (!hit) return std::nullopt;
  if (normal) *normal = hit->normal;
  return hit->point.y;
}

DemoRider::Sample DemoRider::look_down(float x, float from_y) const {
  Sample s{x, std::nullopt, false};
  if (!world().has_physics()) return s;
  const std::uint32_t mask = course_mask(scene());
  float top = from_y;
  // Scenery and hazards over the lane are seen through; the ground and the
  // blocks under them are what a wheel meets.
  for (int tries = 0; tries < 4; ++tries) {
    const auto hit = world().physics().raycast({x, top, 0.0f}, {0.0f, -1.0f, 0.0f}, kRayLength, mask);
    if (!hit || !hit->collider) return s;
    const engine::Object& o = hit->collider->object();
    if (o.compare_tag("bomb")) s.bomb = true;
    if (o.compare_tag("Ground")) {
      s.y = hit->point.y;
      return s;
    }
    top = hit->point.y - 0.02f;
  }
  return s;
}

std::vector<DemoRider::Sample> DemoRider::read_course(float from_x, float wheel_y) const {
  std::vector<Sample> course;
  course.reserve(static_cast<std::size_t>(kFineReach / kFineStep + (read_reach - kFineReach) / kCoarseStep) + 2);
  float last_y = wheel_y;
  for (float d = 0.0f; d <= read_reach; d += d < kFineReach ? kFineStep : kCoarseStep) {
    Sample s = look_down(from_x + d, last_y + kLookFrom);
    if (s.y) last_y = *s.y;
    course.push_back(s);
  }
  return course;
}

std::pair<float, float> DemoRider::jump_speed(const std::vector<Sample>& course) const {
  // The lip: the first place where the ground ends or falls away steeply.
  std::size_t lip = course.size();
  for (std::size_t i = 0; i + 1 < course.size(); ++i) {
    const Sample& a = course[i];
    const Sample& b = course[i + 1];
    if (!a.y) continue;
    if (!b.y || *a.y - *b.y > kLipDrop * (b.x - a.x)) {
      lip = i;
      break;
    }
  }
  if (lip >= course.size() || lip < 2) return {kFlatOut, 0.0f};
  const Sample& edge = course[lip];
  // It leaves along the slope of the last metre before the lip.
  std::size_t back = lip;
  while (back > 0 && course[back - 1].y && edge.x - course[back - 1].x <= 1.0f) --back;
  const float angle = back < lip ? std::atan2(*edge.y - *course[back].y, edge.x - course[back].x) : 0.0f;
  float lowest = *edge.y;
  for (const Sample& s : course) {
    if (s.y) lowest = std::min(lowest, *s.y);
  }

  // Whether leaving the lip at `v` lands on ground it can ride away from.
  auto lands = [&](float v) {
    const float vx = v * std::cos(angle);
    const float vy = v * std::sin(angle);
    if (vx <= 0.1f) return false;
    const float apex = *edge.y + std::max(0.0f, vy * vy / (2.0f * kGravity));
    float previous = *edge.y;
    for (std::size_t j = lip + 1; j < course.size(); ++j) {
      const Sample& s = course[j];
      const float t = (s.x - edge.x) / vx;
      const float y = *edge.y + vy * t - 0.5f * kGravity * t * t;
      if (s.y && y <= *s.y) {
        // Into the face of a step rather than onto its top.
        if (*s.y - previous > 0.3f && j > lip + 1) return false;
        if (apex - *s.y > kMaxFall) return false;
        for (std::size_t k = j; k + 1 < course.size() && course[k].x - s.x < kRunOut; ++k) {
          const Sample& a = course[k];
          const Sample& b = course[k + 1];
          if (!a.y || !b.y || *a.y - *b.y > kLipDrop * (b.x - a.x)) return false;
        }
        return true;
      }
      if (y < lowest - kMaxFall) return false;  // down into the gap
      previous = y;
    }
    return true;  // lands further on than it can see: read again nearer
  };

  // The fastest band of speeds that land it; flat out if full speed does,
  // and a little less too.
  if (lands(kTopSpeed) && lands(kTopSpeed - 1.0f)) return {kFlatOut, *edge.y};
  float high = 0.0f;
  float v = kTopSpeed;
  for (; v >= kSlowest; v -= kSpeedStep) {
    if (lands(v)) {
      high = v;
      break;
    }
  }
  if (high == 0.0f) return {kFlatOut, *edge.y};  // nothing lands it: go for it
  float low = high;
  while (low - kSpeedStep >= kSlowest && lands(low - kSpeedStep)) low -= kSpeedStep;
  return {std::max(high - speed_margin, 0.5f * (low + high)), *edge.y};
}

DemoRider::Slope DemoRider::slope_under(const Motorcycle_Controller& bike) const {
  Slope out;
  if (!bike.body || !bike.frontWheel || !bike.rearWheel || !world().has_physics()) return out;
  engine::Scene& s = scene();
  const std::uint32_t mask = ~((1u << s.layer("Motorcycle")) | (1u << s.layer("Ragdoll")));
  const engine::Vec3 down = bike.body->object().rotation() * engine::Vec3(0, -1, 0);
  // Under each wheel, along the frame's own down: up a wall or round a loop
  // the ground is not below.
  auto under = [&](const engine::RigidBody& wheel) -> std::optional<float> {
    const auto hit = world().physics().raycast(wheel.position(), down, kWheelRadius + 1.0f, mask);
    if (!hit) return std::nullopt;
    return std::atan2(-hit->normal.x, hit->normal.y);
  };
  const auto front = under(*bike.frontWheel);
  const auto rear = under(*bike.rearWheel);
  if (front && rear) {
    out.angle = *rear + 0.5f * wrap(*front - *rear);
    const float base = glm::length(bike.frontWheel->position() - bike.rearWheel->position());
    // On a curve the frame turns with the ground at the speed it rides it.
    const engine::Vec3 forward = bike.body->object().rotation() * engine::Vec3(1, 0, 0);
    if (base > 0.1f) out.turn = wrap(*front - *rear) / base * glm::dot(bike.body->velocity(), forward);
  } else if (front || rear) {
    out.angle = front ? *front : *rear;
  }
  return out;
}

void DemoRider::update() {
  Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get();
  if (!bike || !bike->isControllable || !bike->body) return;
  engine::RigidBody& frame = *bike->body;
  // The frame's pitch: the angle of its forward (+x) axis above the horizon.
  const engine::Vec3 along = frame.object().rotation() * engine::Vec3(1, 0, 0);
  const float pitch = std::atan2(along.y, along.x);
  // Where the spin is taking it a moment from now.
  const float spin = frame.angular_velocity().z * look_ahead;
  const engine::Vec3 p = frame.position();
  const engine::Vec3 v = frame.velocity();
  const float speed = glm::length(v);

  // Read the course ahead from the front wheel on, now and then.
  const double now = time().time();
  if (now >= next_read_) {
    next_read_ = now + static_cast<double>(read_interval);
    const engine::Vec3 front = bike->frontWheel ? bike->frontWheel->position() : p;
    const std::vector<Sample> course = read_course(front.x + kWheelRadius, front.y - kWheelRadius);
    std::tie(target_speed_, lip_y_) = jump_speed(course);
    hops_.clear();
    for (std::size_t i = 1; i < course.size() && course[i].x - course.front().x < kFineReach; ++i) {
      const Sample& a = course[i - 1];
      const Sample& b = course[i];
      if (b.bomb && !a.bomb) hops_.push_back(a.x);
      if (a.y && b.y && *b.y - *a.y >= kKerbMin && *b.y - *a.y <= kKerbMax && i + 1 < course.size() &&
          course[i + 1].y && std::abs(*course[i + 1].y - *b.y) < 0.1f) {
        hops_.push_back(a.x);
      }
    }
  }

  bool back = false;
  bool forward = false;
  if (bike->inAir) {
    // Land on both wheels: in line with the ground below where the bike is
    // heading, once that ground is near; level until then.
    float wanted = 0.0f;
    engine::Vec3 n(0.0f, 1.0f, 0.0f);
    const auto below = ground_at(p.x + v.x * look_ahead, p.y, &n);
    if (below && p.y - *below < landing_reach && n.y > 0.0f) {
      wanted = std::clamp(std::atan2(-n.x, n.y), -landing_max_pitch, landing_max_pitch);
    }
    back = pitch + spin < wanted - air_tolerance;
    forward = pitch + spin > wanted + air_tolerance;
  } else {
    const Slope ground = slope_under(*bike);
    const float ahead = wrap(pitch - ground.angle) + (frame.angular_velocity().z - ground.turn) * look_ahead;
    forward = ahead > wheelie_limit;
    back = ahead < -nose_down_limit;
    // A hop when a barrel or kerb is as far ahead as the hop carries the
    // wheels over it.
    const float front = bike->frontWheel ? bike->frontWheel->position().x + kWheelRadius : p.x;
    for (float at : hops_) {
      const float gap = at - front;
      if (gap >= speed * kHopEarliest && gap <= speed * hop_lead + 0.6f) bike->jump = true;
    }
  }

  // The throttle, for the speed the next jump asks for: what it must be at
  // the lip, given what the climb to it takes or the descent gives.
  bool accelerate = true;
  bool brake = false;
  if (target_speed_ != kFlatOut && !bike->inAir) {
    const float wheels = p.y - 0.6f;
    const float wanted = std::sqrt(std::max(1.0f, target_speed_ * target_speed_ + 2.0f * kGravity * (lip_y_ - wheels)));
    brake = speed > wanted + 0.5f;
    accelerate = speed < wanted - 0.3f;
  }
  bike->accelerate = accelerate;
  bike->brake = brake;
  bike->left = back;
  bike->right = forward;
  bike->leftORright = back || forward;
}
