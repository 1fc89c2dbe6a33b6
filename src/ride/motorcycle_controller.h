// Motorcycle_Controller: the component on the player's motorcycle. It turns
// the control flags (set by the ride controls) into wheel impulses, lean
// torques and the wheelie lift every physics step, keeps the on-ground state
// from the wheels' contact reporters, plays the engine sound and the exhaust,
// runs the timed speed boost, and throws the rider off as a ragdoll when the
// ride ends in a crash.
//
// One controller exists per ride, on the root of the bike template
// ("MotoCS(Clone)"); everyone reaches it through Instance. The bike tells the
// game about its crash and its ground state through signals that the game
// connects when it spawns the bike; nobody connected (the test course) means
// nothing more happens. It holds handles
// only: the bodies, sources and emitter belong to the bike's objects and live
// and die with them. Axes: y up, the course along +x, every ride torque about
// world z (negative on a wheel rolls the bike forward; positive on the frame
// lifts the nose).
#pragma once

#include "platform/audio.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/signal.h"
#include "ride/bike_controls.h"

#include <vector>

class Motorcycle_Controller : public engine::Component {
 public:
  /// The exhaust's emission settings, reached through the emitter's handle:
  /// tests false once the emitter is gone.
  struct EmissionHandle {
    engine::Ref<engine::ParticleEmitter> emitter;
    engine::Emission* get() const {
      engine::ParticleEmitter* e = emitter.get();
      return e ? &e->emission() : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }
    engine::Emission* operator->() const {
      engine::Emission* e = get();
      MR_ASSERT(e != nullptr);
      return e;
    }
  };

  // --- Fields, in declaration order -------------------------------------------
  static inline engine::Ref<Motorcycle_Controller> Instance;  ///< the controller created last
  float fixedTime = 0.0f;                                     ///< declared; unused
  bool crash = false;                                         ///< crash latch the contact detectors test
  bool crashed = false;                                       ///< Crashed has run
  bool frontGround = false;                   ///< front wheel touches something (its reporter writes it)
  bool rearGround = false;                    ///< rear wheel touches something
  bool onGround = false;                      ///< a wheel touches; derived every physics step
  bool inAir = false;                         ///< neither wheel touches; derived every physics step
  bool isControllable = true;                 ///< the rider can drive
  engine::Ref<engine::RigidBody> body;        ///< scene: the frame; the camera follows it
  engine::Ref<engine::RigidBody> rider;       ///< scene: the rider's root body; its children form the ragdoll
  engine::Ref<engine::RigidBody> frontFork;   ///< scene: declared; no behaviour uses it
  engine::Ref<engine::RigidBody> frontWheel;  ///< scene
  engine::Ref<engine::RigidBody> rearFork;    ///< scene: declared; no behaviour uses it
  engine::Ref<engine::RigidBody> rearWheel;   ///< scene
  engine::ObjectRef Bike;                     ///< scene: the motorcycle object; declared, the hop needs no reference
  float speed = 60.0f;                        ///< wheel speed limit, rad/s, and the base of the drive
  float groundedWeightFactor = 20.0f;         ///< lean torque on the ground
  float inAirRotationSpeed = 10.0f;           ///< lean torque in the air
  float wheelieStrength = 15.0f;              ///< strength of the wheelie lift
  /// Counter torque on the frame in the air, N m per rad/s of its spin
  /// about z; 0 (the default) leaves a spin as it is.
  float inAirSpinDamping = 0.0f;
  engine::Ref<engine::ParticleEmitter> exhaustParticle;  ///< scene: exhaust smoke
  EmissionHandle exhaustParticleEM;                      ///< exhaustParticle's emission, taken at start-up
  engine::RaycastHit hit;                                ///< declared; unused
  engine::Ref<engine::AudioSource> _IdleAudio;           ///< scene: idle engine loop
  engine::Ref<engine::AudioSource> _ThrottleAudio;       ///< scene: throttle loop; its pitch follows the rear wheel
  float pitch = 0.0f;                                    ///< current throttle pitch, kept in [1, 1.5]
  bool flip = false;                                     ///< declared; unused
  bool accelerate = false;                               ///< control: throttle held
  bool LeftMove = false;                                 ///< cleared at start-up; unused
  bool RightMove = false;                                ///< cleared at start-up; unused
  bool jump = false;                                     ///< control: one jump step; the step that does it clears it
  bool brake = false;                                    ///< control: brake held
  bool left = false;                                     ///< control: lean back held
  bool right = false;                                    ///< control: lean forward held
  bool leftORright = false;                              ///< set and cleared with left or right; unused
  bool crouch = false;                                   ///< cleared at start-up; unused
  float _SpeedBoostTimer = 0.0f;                         ///< seconds of boost left
  float _BoostAmount = 1.0f;                             ///< factor on the speed limit and the drive

  // --- Signals: what the bike tells whoever runs the ride -------------------------
  /// Raised once per bike by Crashed, after the rider was thrown and before
  /// the wheels lock and the engine falls silent.
  engine::Signal<> on_crashed;
  /// Raised by the physics step when the bike lands (true) or leaves the
  /// ground (false); only on a change.
  engine::Signal<bool> on_ground_changed;
  /// Raised at the start of each physics step the controller runs, with the
  /// controls it rides that step with (a recording of the ride keeps them).
  engine::Signal<ride::BikeControls> on_step;
  /// Raised when the game releases the wheels, or holds or resumes the
  /// bike's motion (a recording keeps these too).
  engine::Signal<ride::BikeCommand> on_command;

  /// The upward speed a jump gives the bike, metres per second: a hop of
  /// about 0.6 m under the wheels.
  static constexpr float kJumpSpeed = 3.6f;

  // --- Engine hooks ---------------------------------------------------------------
  void awake() override;
  void start() override;
  void update() override;
  void fixed_update() override;

  // --- Operations -------------------------------------------------------------------
  /// A 2-second boost: limit and drive times `amount`.
  void Boost(float amount);
  /// Back to factor 1.
  void BoostOver();
  /// Ends the ride as a crash: the rider becomes a thrown ragdoll. Once.
  void Crashed();
  /// Releases the rotation lock of both wheels ("GO").
  void UnFreezeWheels();
  /// Mutes the engine and holds the frame where it is (finish, modes 2 and 3).
  void bodyfreez();
  /// Mutes the engine and hides the frame's third child (finish, mode 1).
  void bodyfreezM1();

  /// The pause: every body of the bike and rider holds its place (it is
  /// made kinematic), and its velocity, spin and kinematic flag are kept for
  /// resume_motion. A second call while held does nothing.
  void hold_motion();
  /// The end of the pause: each body hold_motion held gets its kinematic
  /// flag, velocity and spin back, so the ride goes on with the motion it
  /// had. Nothing while not held.
  void resume_motion();
  /// Whether hold_motion holds the bike.
  bool motion_held() const { return !held_.empty(); }

  /// The control flags as bits.
  ride::BikeControls controls() const;
  /// Sets every control flag from `controls` (leftORright follows left and
  /// right): a replay rides the bike this way, step by step.
  void set_controls(ride::BikeControls controls);
  /// Does `command` as the game would (UnFreezeWheels, hold_motion,
  /// resume_motion).
  void apply(ride::BikeCommand command);

  /// Locks (or frees) a wheel's rotation: the physics no longer turns it and
  /// torques on it do nothing.
  static void lock_rotation(const engine::Ref<engine::RigidBody>& wheel, bool locked);

 private:
  void drive(float step, float boost);
  /// The brake on one wheel: `impulse` N m s a step, reversing only below
  /// `reverse_limit` rad/s.
  static void brake_wheel(engine::RigidBody& wheel, float impulse, float reverse_limit);
  void lean(float step);
  void do_jump();
  void update_ground_state();
  void mute();

  // What a body was doing when the pause began.
  struct HeldBody {
    engine::Ref<engine::RigidBody> body;
    engine::Vec3 velocity{0.0f};
    engine::Vec3 spin{0.0f};
    bool kinematic = false;
  };
  std::vector<HeldBody> held_;
};
