/*
 * Keeps the object tree, its transforms and the life of the components on it. Objects live in one
 * flat owning list and are linked by raw parent and child pointers; world poses are cached and
 * recomputed when read. Changes of visibility or enabling go through Scene::refresh, which decides
 * whether a component is woken, enabled or disabled, and a Batch puts that off until a whole group
 * is built. Destruction and scene loads are normally queued, then carried out by Scene::flush, so
 * component code can ask for them while the update loops run.
 */
#include "platform/scene.h"

#include "platform/log.h"
#include "platform/sequence.h"
#include "platform/world.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {

// ---------------------------------------------------------------------------
// Component

Component::~Component() = default;

// Object::attach sets object_ after the component is constructed, so these shortcuts cannot be
// used in a component's constructor.
World& Component::world() const { return object_->world(); }
Scene& Component::scene() const { return object_->scene(); }
Time& Component::time() const { return world().time(); }
Input& Component::input() const { return world().input(); }
Store& Component::store() const { return world().store(); }
Log& Component::log() const { return world().log(); }
Random& Component::random() const { return world().random(); }
Device& Component::device() const { return world().device(); }

// The flag changes before refresh, which compares it with live_ to pick the hook. During a batch
// refresh returns at once, and end_batch applies the final value.
void Component::set_enabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  object_->scene().refresh(*this);
}

SequenceHandle Component::start_sequence(Sequence sequence) { return start_sequence({}, std::move(sequence)); }

// A hidden object would never have its sequence stopped by hiding, since that happens on the
// change from shown to hidden, so the request is refused with an empty handle.
SequenceHandle Component::start_sequence(std::string_view name, Sequence sequence) {
  if (!object_->active_in_hierarchy() || destroying_) {
    log().error("sequence \"{}\" not started: object \"{}\" is hidden", name, object_->name());
    return {};
  }
  return world().sequences().start(*this, name, std::move(sequence));
}

void Component::stop_sequence(std::string_view name) { world().sequences().stop(*this, name); }
void Component::stop_sequence(SequenceHandle handle) { world().sequences().stop(handle); }
void Component::stop_all_sequences() { world().sequences().stop_all(*this); }
std::size_t Component::running_sequences(std::string_view name) const {
  return object_->world().sequences().count(*this, name);
}

// ---------------------------------------------------------------------------
// Object

Object::Object(Scene& scene, std::string_view name) : scene_(&scene), name_(name) {}

Object::~Object() = default;

World& Object::world() const { return scene_->world(); }

void Object::set_layer(int layer) {
  MR_ASSERT(layer >= 0 && layer < Scene::kMaxLayers);
  layer_ = layer;
}

void Object::set_layer_recursive(int layer) {
  set_layer(layer);
  for (Object* c : children_) c->set_layer_recursive(layer);
}

// Only the object's own flag is stored here. Under a hidden parent the effective state stays
// false, and the object appears later when the parent is shown.
void Object::set_active(bool shown) {
  if (active_self_ == shown) return;
  active_self_ = shown;
  const bool effective = shown && (!parent_ || parent_->active_in_hierarchy_);
  scene_->set_hierarchy_active(*this, effective);
}

// Moves the object to the end of the new parent's list, or of the roots for null. Both parents
// must be in the same scene, and a parent inside this object's own subtree would make a cycle.
void Object::set_parent(Object* parent, bool keep_world_pose) {
  if (parent == parent_) return;
  MR_ASSERT(parent != this && (!parent || !parent->is_child_of(*this)));
  MR_ASSERT(!parent || parent->scene_ == scene_);
  // Read through the old parent, so this has to happen before parent_ changes.
  const Vec3 world_position = position();
  const Quat world_rotation = rotation();

  auto& old_list = parent_ ? parent_->children_ : scene_->roots_;
  old_list.erase(std::find(old_list.begin(), old_list.end(), this));
  parent_ = parent;
  (parent ? parent->children_ : scene_->roots_).push_back(this);
  if (parent) kept_ = false;  // only roots are kept across loads

  if (keep_world_pose) {
    if (parent) {
      local_position_ = Vec3(parent->world_to_local() * Vec4(world_position, 1.0f));
      local_rotation_ = glm::normalize(glm::inverse(parent->rotation()) * world_rotation);
      const Vec3 ps = parent->lossy_scale();
      // A parent axis scaled to zero divides by 1 instead. Otherwise a local scale of 2 under a
      // parent scaled by 4 becomes 0.5.
      local_scale_ = local_scale_ / Vec3(ps.x == 0 ? 1 : ps.x, ps.y == 0 ? 1 : ps.y, ps.z == 0 ? 1 : ps.z);
    } else {
      local_position_ = world_position;
      local_rotation_ = world_rotation;
    }
  }
  world_dirty_ = false;  // so the call below reaches the whole subtree
  invalidate_world();
  mark_moved();
  const bool effective = active_self_ && (!parent || parent->active_in_hierarchy_);
  // The new parent may be hidden where the old one was shown, or the reverse, so the enable and
  // disable hooks follow the move.
  scene_->set_hierarchy_active(*this, effective);
}

std::size_t Object::sibling_index() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  return static_cast<std::size_t>(std::find(list.begin(), list.end(), this) - list.begin());
}

// The index counts positions after the object is taken out, and larger values mean last: with
// three siblings, index 10 is clamped to 2.
void Object::set_sibling_index(std::size_t index) {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  list.erase(std::find(list.begin(), list.end(), this));
  index = std::min(index, list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), this);
}

// Descends one segment at a time and commits to the first child of that name, without trying a
// later namesake. Empty segments are skipped, so "a//b" equals "a/b", and an empty path gives this
// object. Hidden children are found too.
Object* Object::find_child(std::string_view path) const {
  const Object* at = this;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (segment.empty()) continue;
    const Object* next = nullptr;
    for (const Object* c : at->children_) {
      if (!c->destroying_ && c->name_ == segment) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<Object*>(at);
}

Object& Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

// True at any depth below `ancestor`, but false for the object itself; set_parent therefore checks
// that case separately.
bool Object::is_child_of(const Object& ancestor) const {
  for (const Object* p = parent_; p; p = p->parent_) {
    if (p == &ancestor) return true;
  }
  return false;
}

std::string Object::path() const {
  std::string out = name_;
  for (const Object* p = parent_; p; p = p->parent_) out = p->name_ + "/" + out;
  return out;
}

// moved_ keeps an object to one entry in the list however often it moves, until take_moved resets
// the flag.
void Object::mark_moved() {
  if (scene_->track_moves_ && !moved_) {
    moved_ = true;
    scene_->moved_.push_back(ObjectRef(this));
  }
}

// Relies on a dirty object having a wholly dirty subtree, which lets repeated moves stop at the
// first line. update_world keeps this true by bringing ancestors up to date first.
void Object::invalidate_world() const {
  if (world_dirty_) return;  // its subtree is dirty already
  world_dirty_ = true;
  inverse_dirty_ = true;
  for (const Object* child : children_) child->invalidate_world();
}

// Leaves inverse_dirty_ alone, so the matrix inverse is paid for only when world_to_local is
// called.
void Object::update_world() const {
  if (!world_dirty_) return;
  if (parent_) {
    parent_->update_world();
    world_matrix_ = parent_->world_matrix_ * local_matrix();
    world_rotation_ = glm::normalize(parent_->world_rotation_ * local_rotation_);
    // A product axis by axis that takes no account of rotation: scales of 2 and 3 on x give 6,
    // even if the child is turned. The matrix above holds the exact combination.
    world_scale_ = parent_->world_scale_ * local_scale_;
  } else {
    world_matrix_ = local_matrix();
    world_rotation_ = local_rotation_;
    world_scale_ = local_scale_;
  }
  world_dirty_ = false;
}

void Object::set_local_position(Vec3 p) {
  local_position_ = p;
  invalidate_world();
  mark_moved();
}

void Object::set_local_rotation(Quat q) {
  local_rotation_ = glm::normalize(q);
  invalidate_world();
  mark_moved();
}

void Object::set_local_scale(Vec3 s) {
  local_scale_ = s;
  invalidate_world();
  mark_moved();
}

// Points are scaled first, then rotated, then translated.
Mat4 Object::local_matrix() const {
  Mat4 m = glm::translate(Mat4(1.0f), local_position_) * glm::mat4_cast(local_rotation_);
  return glm::scale(m, local_scale_);
}

Mat4 Object::local_to_world() const {
  update_world();
  return world_matrix_;
}

Mat4 Object::world_to_local() const {
  update_world();
  if (inverse_dirty_) {
    world_inverse_ = glm::inverse(world_matrix_);
    inverse_dirty_ = false;
  }
  return world_inverse_;
}

Vec3 Object::position() const {
  update_world();
  // The fourth column of the matrix holds the translation.
  return Vec3(world_matrix_[3]);
}

Quat Object::rotation() const {
  update_world();
  return world_rotation_;
}

Vec3 Object::lossy_scale() const {
  update_world();
  return world_scale_;
}

// World position is turned into the parent's space, since only local values are stored. For
// example, world x 5 under an unrotated, unscaled parent at x 3 is stored as 2.
void Object::set_position(Vec3 world) {
  local_position_ = parent_ ? Vec3(parent_->world_to_local() * Vec4(world, 1.0f)) : world;
  invalidate_world();
  mark_moved();
}

void Object::set_rotation(Quat world) {
  // Undoes the parent's rotation on the left, because update_world multiplies the parent's
  // rotation in from that side.
  local_rotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : glm::normalize(world);
  invalidate_world();
  mark_moved();
}

void Object::set_position_and_rotation(Vec3 world_position, Quat world_rotation) {
  set_position(world_position);
  set_rotation(world_rotation);
}

// Does the work of set_position_and_rotation but skips mark_moved, so poses written here do not
// come back through take_moved as moves made by other code.
void Object::set_pose_from_physics(Vec3 world_position, Quat world_rotation) {
  if (parent_) {
    local_position_ = Vec3(parent_->world_to_local() * Vec4(world_position, 1.0f));
    local_rotation_ = glm::normalize(glm::inverse(parent_->rotation()) * world_rotation);
  } else {
    local_position_ = world_position;
    local_rotation_ = glm::normalize(world_rotation);
  }
  invalidate_world();
}

// The owner and hooks must be set before registering: outside a batch, register_component may run
// awake and on_enable before this returns. The object owns the component from here on.
Component& Object::attach(std::unique_ptr<Component> component, std::uint8_t hooks) {
  MR_ASSERT(!destroying_);
  Component& c = *component;
  c.object_ = this;
  c.hooks_ = hooks;
  components_.push_back(std::move(component));
  scene_->register_component(c);
  return c;
}

// ---------------------------------------------------------------------------
// ObjectTemplate

ObjectTemplate::ObjectTemplate(std::string name, Build build, std::string source)
    : recipe_(std::make_shared<const Recipe>(Recipe{std::move(name), std::move(build), std::move(source)})) {}

// An empty template has no recipe to refer to, so a static string gives the returned reference
// something that outlives the call.
const std::string& ObjectTemplate::name() const {
  static const std::string empty;
  return recipe_ ? recipe_->name : empty;
}

const std::string& ObjectTemplate::source() const {
  static const std::string empty;
  return recipe_ ? recipe_->source : empty;
}

void ObjectTemplate::build(Object& root) const {
  MR_ASSERT(recipe_ != nullptr);
  if (recipe_->build) recipe_->build(root);
}

// ---------------------------------------------------------------------------
// Scene

Scene::Scene(World& world) : world_(world) { layers_[0] = "Default"; }

// Tearing down explicitly lets the disable and destroy hooks run while the scene's lists still
// exist. The world and its sequences must still be alive at this point.
Scene::~Scene() { destroy_all_now(); }

Scene::Batch::Batch(Scene& scene) : scene_(scene) { ++scene_.batch_depth_; }

// Batches nest, and only the outermost one wakes the components. The depth is already 0 when
// end_batch runs, so components attached by its hooks register at once.
Scene::Batch::~Batch() {
  if (--scene_.batch_depth_ == 0) scene_.end_batch();
}

Object& Scene::create(std::string_view name, Object* parent) {
  MR_ASSERT(!parent || &parent->scene() == this);
  auto object = std::unique_ptr<Object>(new Object(*this, name));
  Object& o = *object;
  // index_in_scene_ must match the object's slot in objects_; teardown uses it to remove the
  // object without a search.
  o.index_in_scene_ = objects_.size();
  objects_.push_back(std::move(object));
  o.parent_ = parent;
  if (parent) {
    parent->children_.push_back(&o);
    // A child starts with its parent's visibility and layer, so an object made under a hidden
    // parent does not wake its components until it is shown.
    o.active_in_hierarchy_ = parent->active_in_hierarchy_;
    o.layer_ = parent->layer_;
  } else {
    roots_.push_back(&o);
  }
  return o;
}

Object& Scene::instantiate(const ObjectTemplate& recipe, Object* parent) {
  MR_ASSERT(static_cast<bool>(recipe));
  // Holds back the hooks until the recipe has built the whole tree, so awake can look up siblings
  // and children that were added later.
  Batch batch(*this);
  Object& root = create(recipe.name() + "(Clone)", parent);
  recipe.build(root);
  return root;
}

Object& Scene::instantiate(const ObjectTemplate& recipe, Vec3 position, Quat rotation, Object* parent) {
  MR_ASSERT(static_cast<bool>(recipe));
  Batch batch(*this);
  Object& root = create(recipe.name() + "(Clone)", parent);
  recipe.build(root);
  // Set inside the batch, so awake already sees the final pose.
  root.set_position_and_rotation(position, rotation);
  return root;
}

// Adds the component once to the list of each update hook it has. It stays there while disabled,
// and the run loops skip it by its live_ flag.
void Scene::register_component(Component& c) {
  if (c.hooks_ & Component::kUpdate) updaters_.push_back(&c);
  if (c.hooks_ & Component::kFixedUpdate) fixed_updaters_.push_back(&c);
  if (c.hooks_ & Component::kLateUpdate) late_updaters_.push_back(&c);
  if (batch_depth_ > 0) {
    c.deferred_ = true;
    batch_pending_.push_back(&c);
  } else {
    refresh(c);
  }
}

// Brings one component in line with its flags and may be called at any time. Awake runs once, when
// the object is first shown, even if the component itself is disabled; on_enable and on_disable
// run only when live_ changes.
void Scene::refresh(Component& c) {
  if (c.destroying_ || c.deferred_) return;
  Object& o = *c.object_;
  if (o.active_in_hierarchy_ && !c.awoken_) {
    c.awoken_ = true;
    c.awake();
    // Awake may have destroyed its own component, which then must not be enabled.
    if (c.destroying_) return;
  }
  const bool should = c.awoken_ && c.enabled_ && o.active_in_hierarchy_;
  if (should && !c.live_) {
    // Set before the hook runs, so a component that disables itself inside on_enable re-enters
    // refresh with the right state and gets its on_disable.
    c.live_ = true;
    // Start is queued once: turning a component off and on before run_starts does not add a second
    // entry.
    if (!c.started_ && !c.start_queued_) {
      c.start_queued_ = true;
      start_queue_.push_back(&c);
    }
    c.on_enable();
  } else if (!should && c.live_) {
    c.live_ = false;
    c.on_disable();
  }
}

void Scene::end_batch() {
  std::vector<Component*> pending;
  // Taken out of the member list first, so that a batch opened by one of the hooks below collects
  // into a fresh one.
  pending.swap(batch_pending_);
  for (Component* c : pending) c->deferred_ = false;
  // Every creation hook of the batch first, then every enable hook.
  for (Component* c : pending) {
    // The flags are checked again for each component, since an earlier awake may have hidden,
    // woken or destroyed this one.
    if (!c->destroying_ && !c->awoken_ && c->object_->active_in_hierarchy_) {
      c->awoken_ = true;
      c->awake();
    }
  }
  for (Component* c : pending) refresh(*c);
}

// Passes the effective state down the tree. Children hidden by their own flag are left out
// together with their subtrees, so showing the parent again does not reveal them.
void Scene::set_hierarchy_active(Object& o, bool active) {
  if (o.active_in_hierarchy_ == active) return;
  o.active_in_hierarchy_ = active;
  if (!active) {
    // Hiding an object ends the timed sequences of its components.
    for (const auto& c : o.components_) world_.sequences().stop_all(*c);
  }
  // Indexes are used here and for the children because a hook may attach or create more, which can
  // reallocate the vector.
  for (std::size_t i = 0; i < o.components_.size(); ++i) refresh(*o.components_[i]);
  for (std::size_t i = 0; i < o.children_.size(); ++i) {
    Object* child = o.children_[i];
    if (child->active_self_) set_hierarchy_active(*child, active);
  }
}

// With a delay the object stays untouched until due: at time 10 with 2.5 seconds, the first flush
// at 12.5 or later destroys it. Without one the subtree is marked at once, so searches skip it,
// and flush frees it. Only objects are marked, so their components keep updating until then.
void Scene::destroy(Object& object, float delay_seconds) {
  if (object.destroying_) return;
  if (delay_seconds > 0.0f) {
    delayed_.push_back(DelayedDestroy{ObjectRef(object), world_.time().time() + delay_seconds});
    return;
  }
  mark_destroying(object);
  destroy_queue_.push_back(ObjectRef(object));
}

// The mark takes effect at once, as the run loops and refresh pass over the component, while
// on_disable and on_destroy wait for flush.
void Scene::destroy(Component& component) {
  if (component.destroying_) return;
  component.destroying_ = true;
  component_destroy_queue_.push_back(Ref<Component>(component));
}

void Scene::mark_destroying(Object& o) {
  o.destroying_ = true;
  for (Object* c : o.children_) mark_destroying(*c);
}

// Whole trees are kept or torn down by build_scene, so the flag has meaning on roots only and a
// request for a child moves up to its root.
void Scene::keep_across_loads(Object& object) {
  Object& root = object.root();
  if (&root != &object) {
    world_.log().warning("only root objects can be kept across scene loads; keeping \"{}\" instead of \"{}\"",
                         root.name(), object.name());
  }
  root.kept_ = true;
}

// A component that was never woken gets no on_destroy, since it had no awake to undo.
void Scene::teardown_component(Component& c) {
  if (c.live_) {
    c.live_ = false;
    c.on_disable();
  }
  world_.sequences().stop_all(c);
  if (c.awoken_) c.on_destroy();
  world_.sequences().stop_all(c);  // on_destroy may have started one
  c.destroying_ = true;
}

// Destroys a subtree at once: hooks first, then handles, then memory. All disable hooks run before
// the first destroy hook, so on_destroy can still reach every object of the subtree.
void Scene::teardown(Object& root) {
  // Collect the subtree first: hooks may change the hierarchy.
  std::vector<Object*> subtree{&root};
  for (std::size_t i = 0; i < subtree.size(); ++i) {
    for (Object* c : subtree[i]->children_) subtree.push_back(c);
  }
  for (Object* o : subtree) o->destroying_ = true;
  // Disable hooks, then destroy hooks, parents before children.
  for (Object* o : subtree) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.live_) {
        c.live_ = false;
        c.on_disable();
      }
      world_.sequences().stop_all(c);
    }
  }
  for (Object* o : subtree) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.awoken_ && !c.destroying_) c.on_destroy();
      world_.sequences().stop_all(c);
      c.destroying_ = true;
      // Retired before the memory goes, so that remaining Refs stop resolving to it.
      c.retire_handle();
    }
    o->retire_handle();
  }
  // The update and start lists hold raw pointers, which must be dropped before the components are
  // freed.
  compact_lists();

  // Only the root is unlinked from its parent; the links inside the subtree disappear with it.
  auto& list = root.parent_ ? root.parent_->children_ : roots_;
  list.erase(std::find(list.begin(), list.end(), &root));
  root.parent_ = nullptr;

  // Free children before parents (reverse of the collection order).
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    Object* o = *it;
    const std::size_t index = o->index_in_scene_;
    std::unique_ptr<Object> owned = std::move(objects_[index]);
    // Fills the gap with the last object instead of shifting the rest. Freeing slot 1 of 5 moves
    // the object from slot 4 to slot 1 and corrects its index.
    if (index + 1 != objects_.size()) {
      objects_[index] = std::move(objects_.back());
      objects_[index]->index_in_scene_ = index;
    }
    objects_.pop_back();
    owned->children_.clear();
    // The object is freed only after objects_ and its indexes are consistent again.
    owned.reset();
  }
}

void Scene::compact_lists() {
  auto dead = [](const Component* c) { return c->destroying_; };
  std::erase_if(updaters_, dead);
  std::erase_if(fixed_updaters_, dead);
  std::erase_if(late_updaters_, dead);
  std::erase_if(start_queue_, dead);
}

// Carries out what was queued, in a fixed order: delayed destroys that are due, then components
// and objects, then a pending scene load.
void Scene::flush(double game_time) {
  if (!delayed_.empty()) {
    std::vector<DelayedDestroy> due;
    for (auto it = delayed_.begin(); it != delayed_.end();) {
      if (it->due <= game_time) {
        due.push_back(*it);
        it = delayed_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& d : due) {
      // Called without a delay, so the object joins destroy_queue_ and is freed by the loop below
      // in this same flush.
      if (Object* o = d.object.get()) destroy(*o);
    }
  }

  // Teardown hooks may destroy more, so this repeats until both queues are empty. Each round swaps
  // its queue out first, which lets hooks append while the old entries are being walked.
  while (!destroy_queue_.empty() || !component_destroy_queue_.empty()) {
    std::vector<Ref<Component>> components;
    components.swap(component_destroy_queue_);
    for (auto& ref : components) {
      Component* c = ref.get();
      // Already gone, for example along with its object.
      if (!c) continue;
      Object& owner = c->object();
      teardown_component(*c);
      c->retire_handle();
      compact_lists();
      auto& list = owner.components_;
      auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
      // Erasing the owning pointer frees the component, hence only after its hooks, handle and
      // list entries are dealt with.
      if (it != list.end()) list.erase(it);
    }
    std::vector<ObjectRef> objects;
    objects.swap(destroy_queue_);
    for (auto& ref : objects) {
      if (Object* o = ref.get()) teardown(*o);
    }
  }

  if (pending_load_ >= 0) {
    const auto index = static_cast<std::size_t>(pending_load_);
    // Cleared before building, so a load requested by the new scene's own hooks survives for the
    // next flush.
    pending_load_ = -1;
    build_scene(index);
  }
}

// Queued requests are dropped because everything goes anyway. The loop runs until no roots are
// left, which also covers roots created by teardown hooks.
void Scene::destroy_all_now() {
  delayed_.clear();
  destroy_queue_.clear();
  component_destroy_queue_.clear();
  while (!roots_.empty()) teardown(*roots_.back());
  moved_.clear();
}

// Calling this turns move tracking on, and moves made while it was off are not reported. Entries
// may refer to objects destroyed since, so callers must check each ref as the loop here does.
std::vector<ObjectRef> Scene::take_moved() {
  track_moves_ = true;
  std::vector<ObjectRef> out;
  out.swap(moved_);
  for (auto& ref : out) {
    if (Object* o = ref.get()) o->moved_ = false;
  }
  return out;
}

void Scene::run_fixed_updates() {
  // The count is fixed up front, so components added by a hook wait for the next round. The loop
  // needs the list not to shrink meanwhile, which is why destruction goes through the queue.
  const std::size_t n = fixed_updaters_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = fixed_updaters_[i];
    if (c->live_ && c->started_ && !c->destroying_) c->fixed_update();
  }
}

// Components that go live during these calls land in the fresh queue and start on the next call.
// One that is hidden now only loses its queued mark, so refresh queues it again when it is next
// enabled.
void Scene::run_starts() {
  std::vector<Component*> queue;
  queue.swap(start_queue_);
  for (Component* c : queue) {
    c->start_queued_ = false;
    if (c->destroying_ || c->started_ || !c->live_) continue;
    c->started_ = true;
    c->start();
  }
}

void Scene::run_updates() {
  // Same rule as in run_fixed_updates: additions wait a round, and nothing updates before its
  // start has run.
  const std::size_t n = updaters_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = updaters_[i];
    if (c->live_ && c->started_ && !c->destroying_) c->update();
  }
}

void Scene::run_late_updates() {
  const std::size_t n = late_updaters_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = late_updaters_[i];
    if (c->live_ && c->started_ && !c->destroying_) c->late_update();
  }
}

// --- Finding ------------------------------------------------------------------

Object* Scene::find_name_under(const std::vector<Object*>& level, std::string_view name) const {
  // Each object is tested before its children, so a match deep under the first root wins over a
  // later root. Hidden objects count, unlike in the tag searches.
  for (Object* o : level) {
    if (o->destroying_) continue;
    if (o->name_ == name) return o;
    if (Object* found = find_name_under(o->children_, name)) return found;
  }
  return nullptr;
}

// The first segment may match an object at any depth, not just a root. If the rest of the path
// fails below one match, later objects of the same name are tried.
Object* Scene::find_path(std::string_view path) const {
  while (path.starts_with('/')) path.remove_prefix(1);
  const std::size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  Object* hit = nullptr;
  each_object([&](Object& o) {
    // each_object cannot be stopped early, so once there is a hit the remaining objects are
    // ignored.
    if (hit || o.name_ != first) return;
    if (Object* found = rest.empty() ? &o : o.find_child(rest)) hit = found;
  });
  return hit;
}

Object* Scene::find(std::string_view name_or_path) const {
  if (name_or_path.find('/') != std::string_view::npos) return find_path(name_or_path);
  return find_name_under(roots_, name_or_path);
}

// Takes the first match in hierarchy order, among shown objects only.
Object* Scene::find_with_tag(std::string_view tag) const {
  Object* hit = nullptr;
  each_object([&](Object& o) {
    if (!hit && o.active_in_hierarchy_ && o.tag_ == tag) hit = &o;
  });
  return hit;
}

std::vector<Object*> Scene::find_all_with_tag(std::string_view tag) const {
  std::vector<Object*> out;
  each_object([&](Object& o) {
    if (o.active_in_hierarchy_ && o.tag_ == tag) out.push_back(&o);
  });
  return out;
}

// Children are pushed in reverse so the first one is popped first: roots A (with children B and C)
// and D are visited as A, B, C, D. The stack holds raw pointers, so `fn` must not free objects.
void Scene::each_object(const std::function<void(Object&)>& fn) const {
  // Iterative depth-first walk; objects being destroyed are skipped with
  // their subtrees.
  std::vector<Object*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    if (o->destroying_) continue;
    fn(*o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
}

// --- Layers ---------------------------------------------------------------------

int Scene::layer(std::string_view name) {
  for (int i = 0; i < kMaxLayers; ++i) {
    if (layers_[static_cast<std::size_t>(i)] == name) return i;
  }
  for (int i = 1; i < kMaxLayers; ++i) {
    if (layers_[static_cast<std::size_t>(i)].empty()) {
      layers_[static_cast<std::size_t>(i)] = name;
      return i;
    }
  }
  MR_ASSERT(!"more than 32 layers");
  return 0;
}

std::string_view Scene::layer_name(int index) const {
  if (index < 0 || index >= kMaxLayers) return {};
  return layers_[static_cast<std::size_t>(index)];
}

// --- Scene list -----------------------------------------------------------------

void Scene::set_scene_list(std::vector<SceneDefinition> scenes) { scene_list_ = std::move(scenes); }

// Only notes the request; flush builds the scene. A second call before that replaces the first,
// and an unknown name leaves an earlier request standing.
void Scene::load(std::string_view name) {
  for (std::size_t i = 0; i < scene_list_.size(); ++i) {
    if (scene_list_[i].name == name) {
      pending_load_ = static_cast<int>(i);
      return;
    }
  }
  world_.log().error("there is no scene named \"{}\"", name);
}

void Scene::load(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= scene_list_.size()) {
    world_.log().error("there is no scene number {}", index);
    return;
  }
  pending_load_ = index;
}

// Replaces the scene during the call, so the caller must not go on using objects that are not
// kept.
bool Scene::load_now(std::string_view name) {
  for (std::size_t i = 0; i < scene_list_.size(); ++i) {
    if (scene_list_[i].name == name) return build_scene(i);
  }
  world_.log().error("there is no scene named \"{}\"", name);
  return false;
}

bool Scene::load_now(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= scene_list_.size()) {
    world_.log().error("there is no scene number {}", index);
    return false;
  }
  return build_scene(static_cast<std::size_t>(index));
}

// Expects a valid index, which the callers check. Kept roots survive with their whole subtrees and
// stay beside the new scene's objects.
bool Scene::build_scene(std::size_t index) {
  // Everything that is not kept goes, at once.
  std::vector<Object*> doomed;
  for (Object* root : roots_) {
    if (!root->kept_) doomed.push_back(root);
  }
  // Teardown removes each root from roots_, so the loop runs over the separate list gathered
  // above.
  for (Object* root : doomed) teardown(*root);
  // Drops timers whose object has just gone, while those of kept objects go on counting.
  std::erase_if(delayed_, [](const DelayedDestroy& d) { return !d.object; });
  active_scene_ = scene_list_[index].name;
  world_.log().info("scene \"{}\" loaded", active_scene_);
  // Hooks wait until the whole scene is built, so awake can find objects created after its own.
  Batch batch(*this);
  if (scene_list_[index].build) scene_list_[index].build(*this);
  return true;
}

}  // namespace engine
