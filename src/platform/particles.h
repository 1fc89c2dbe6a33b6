// Particle emitters, simulated on the CPU every frame (headless too) and
// drawn by the renderer as camera-facing billboards.
#pragma once

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/world.h"

#include <memory>
#include <vector>

namespace engine {

struct Texture;

/// How fast an emitter makes particles; the handle a game keeps to change
/// the rate.
struct Emission {
  float rate_over_time = 10.0f;  ///< particles per second of game time
  bool enabled = true;
};

/// A particle emitter on an object. Particles start at the object's world
/// position and live in world space.
class ParticleEmitter : public Component {
 public:
  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0.0f;       ///< seconds
    float lifetime = 1.0f;  ///< seconds
  };

  // Settings (set on the template).
  float lifetime = 1.0f;             ///< seconds each particle lives
  float start_speed = 1.0f;          ///< metres per second
  Vec3 direction{0.0f, 1.0f, 0.0f};  ///< local direction of the start velocity
  float spread = 0.3f;               ///< random part of the velocity, as a fraction of start_speed
  float start_size = 0.2f;           ///< metres
  float end_size = 0.6f;             ///< metres at the end of life
  Vec4 start_color{1.0f, 1.0f, 1.0f, 0.8f};
  Vec4 end_color{1.0f, 1.0f, 1.0f, 0.0f};
  Vec3 gravity{0.0f, 0.0f, 0.0f};  ///< metres per second squared
  std::size_t max_particles = 256;
  std::shared_ptr<Texture> texture;  ///< null: a soft round dot

  Emission& emission() { return emission_; }
  const Emission& emission() const { return emission_; }

  const std::vector<Particle>& particles() const { return particles_; }
  /// Particles made since the emitter started.
  std::uint64_t emitted() const { return emitted_; }

  /// Advances the particles by `dt` game seconds and emits new ones.
  void simulate(float dt);
  void clear() { particles_.clear(); }

  void on_enable() override;
  void on_disable() override;

 private:
  Emission emission_;
  std::vector<Particle> particles_;
  float carry_ = 0.0f;  // fractional particle owed from the last frame
  std::uint64_t emitted_ = 0;
};

/// Simulates every active emitter once a frame (after the late updates).
class ParticleSystem : public System {
 public:
  /// Found through the world's registry (World::install_service<ParticleSystem>).
  using ServiceInterface = ParticleSystem;
  explicit ParticleSystem(World& world) : world_(world) {}

  void frame_late() override;
  /// Emitters alive now, in the order they became active.
  const std::vector<ParticleEmitter*>& emitters() const { return emitters_; }

  // Called by emitters.
  void add(ParticleEmitter& e);
  void remove(ParticleEmitter& e);

 private:
  World& world_;
  std::vector<ParticleEmitter*> emitters_;
};

}  // namespace engine
