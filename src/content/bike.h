// The bike template "MotoCS": a trial-style stunt bike with its rider, built
// in code. Instances are named "MotoCS(Clone)" and stand on the ground at
// their origin, facing +x.
//
//   MotoCS                 Motorcycle_Controller; layer "Motorcycle", tag "Player"
//     body                 the frame's body (box collider)
//       Frame              the looks: tank, seat, engine, pipes, bars, lights
//       exhaustParticle    the exhaust smoke emitter
//       rider              kinematic pelvis, the root of the ragdoll (layer "Ragdoll")
//         torso (head, arms, RiderTrigger), upperLeg/lowerLeg left and right
//       ParachuteMan       the mode-1 victory effect, hidden until used
//       IdleAudio, ThrottleAudio
//     frontFork            fixed to the frame
//     frontWheel           on a sprung slider along the fork; SendCollisionToParent, flame
//     rearFork             the swingarm, hinged to the frame on a spring
//     rearWheel            hinged to the swingarm; SendCollisionToParent, flame
//
// The rider's "RiderTrigger" is a trigger volume around the upper body for
// the contact detector that ends the ride when the rider hits the ground.
#pragma once

#include "platform/scene.h"

namespace content {

/// The version of how the bike rides. A replay records it and is refused by
/// a build whose bike rides differently, since re-simulating the recorded
/// controls would no longer give the recorded ride. Raise it with every
/// change that moves the bike differently for the same controls: this
/// template's tuning, bodies, colliders and joints, Motorcycle_Controller or
/// the rider's trigger, and the physics engine (the Bullet backend, its step
/// or its sleeping rules).
inline constexpr int kBikePhysicsVersion = 1;

/// The template; its meshes and materials are shared by every instance. Its
/// source() names kBikePhysicsVersion.
engine::ObjectTemplate bike_template();

}  // namespace content
