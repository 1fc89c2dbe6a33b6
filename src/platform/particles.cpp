/*
 * Ages, moves and retires particles, then emits new ones, once per late frame. Enabling an emitter
 * enters it in the world's ParticleSystem, whose frame_late calls simulate; disabling takes it out
 * and drops its particles.
 */
#include "platform/particles.h"

#include "platform/random.h"

#include <algorithm>

namespace engine {

void ParticleEmitter::simulate(float dt) {
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  // Expired particles go before emission, which frees their places under max_particles for this
  // frame's new ones.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (!emission_.enabled || emission_.rate_over_time <= 0.0f || dt <= 0.0f) return;
  carry_ += emission_.rate_over_time * dt;
  const int count = static_cast<int>(carry_);
  if (count <= 0) return;
  // The fraction stays for later frames: at 10 per second and dt 0.016 the seventh frame reaches
  // 1.12, emits one and keeps 0.12. Particles cut off by max_particles are not owed.
  carry_ -= static_cast<float>(count);
  const Vec3 origin = object().position();
  const Vec3 dir = object().rotation() * direction;
  Random& rng = random();
  for (int i = 0; i < count && particles_.size() < max_particles; ++i) {
    Particle p;
    p.position = origin;
    p.velocity = (dir + rng.inside_unit_sphere() * spread) * start_speed;
    p.lifetime = lifetime;
    particles_.push_back(p);
    ++emitted_;
  }
}

void ParticleEmitter::on_enable() {
  if (world().has_particles()) world().particles().add(*this);
}

void ParticleEmitter::on_disable() {
  if (world().has_particles()) world().particles().remove(*this);
  particles_.clear();
  carry_ = 0.0f;
}

void ParticleSystem::frame_late() {
  const float dt = world_.time().delta();
  for (ParticleEmitter* e : emitters_) e->simulate(dt);
}

void ParticleSystem::add(ParticleEmitter& e) {
  if (std::find(emitters_.begin(), emitters_.end(), &e) == emitters_.end()) emitters_.push_back(&e);
}

void ParticleSystem::remove(ParticleEmitter& e) { std::erase(emitters_, &e); }

}  // namespace engine
