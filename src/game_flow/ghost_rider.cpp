/*
 * Draws a ghost from copied meshes and moves them by recorded poses. copy_looks ties each copy to
 * one of the bike's sampled parts and stores its place relative to that part; late_update looks up
 * the poses for the timer's reading and sets each copy at that place again.
 */
#include "game_flow/ghost_rider.h"

#include "platform/physics.h"
#include "ride/motorcycle_controller.h"

#include <array>

engine::MaterialRef GhostRider::material() {
  // Pale and see-through, lit like the bike so its shape reads.
  static const engine::MaterialRef shared =
      std::make_shared<engine::Material>("Ghost", engine::Vec4(0.62f, 0.86f, 1.0f, 0.38f), engine::Shading::lit);
  return shared;
}

void GhostRider::copy_looks(const Motorcycle_Controller& bike) {
  // The index in this list is kept in Piece::part and later picks the pose, so the order must
  // match that of the replay's samples.
  const engine::Ref<engine::RigidBody>* bodies[] = {&bike.body, &bike.frontFork, &bike.frontWheel, &bike.rearFork,
                                                    &bike.rearWheel};
  std::array<const engine::Object*, replay::kGhostParts> parts{};
  for (std::size_t i = 0; i < parts.size(); ++i) parts[i] = *bodies[i] ? &(*bodies[i])->object() : nullptr;

  for (const engine::MeshRenderer* look : bike.object().get_components_in_children<engine::MeshRenderer>()) {
    const engine::Object& source = look->object();
    // The part it moves with: the nearest of the sampled parts above it.
    std::size_t part = parts.size();
    for (const engine::Object* o = &source; o && part == parts.size(); o = o->parent()) {
      for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] == o) part = i;
      }
    }
    if (part == parts.size() || !look->mesh) continue;
    const engine::Quat part_rotation = parts[part]->rotation();
    const engine::Quat inverse = glm::inverse(part_rotation);
    // Named apart from the bike's own parts, which are found by name.
    engine::Object& copy = scene().create("Ghost" + source.name(), &object());
    // The copy hangs directly under the ghost, so the scale of the source's parents is folded in.
    copy.set_local_scale(source.lossy_scale());
    auto& renderer = copy.add_component<engine::MeshRenderer>(look->mesh, material());
    renderer.cast_shadows = false;
    // With no rotation, a part at (2, 0, 0) and a mesh at (2, 1, 0) give the offset (0, 1, 0); a
    // pose at (10, 0, 0) then puts the copy at (10, 1, 0).
    pieces_.push_back(
        Piece{&copy, part, inverse * (source.position() - parts[part]->position()), inverse * source.rotation()});
  }
}

void GhostRider::late_update() {
  if (!ride || ride->ghost.empty() || !timer) return;
  const float t = timer();
  // A first pose at 12.0 s shows the ghost from 11.5 s.
  const bool shown = t + kShowBefore >= ride->ghost.front().time;
  const std::array<replay::Pose, replay::kGhostParts> poses = replay::ghost_at(ride->ghost, t);
  for (const Piece& piece : pieces_) {
    engine::Object* o = piece.object.get();
    if (!o) continue;
    if (o->active_self() != shown) o->set_active(shown);
    if (!shown) continue;
    const replay::Pose& p = poses[piece.part];
    o->set_position_and_rotation(p.position + p.rotation * piece.offset, p.rotation * piece.turn);
  }
}
