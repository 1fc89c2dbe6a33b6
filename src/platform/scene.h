// The scene: named, tagged objects in a tree, with components that the frame
// loop calls.
//
// Lifetime and ownership: the Scene owns every Object; an Object owns its
// components. Code outside the engine keeps Ref<> handles (platform/handle.h),
// never raw pointers across frames. Destroying is always deferred to the end
// of the frame (the object disappears from every find at once); children go
// with their parent.
//
// Hooks: a component's creation hook (awake) runs when its object is first
// active in the hierarchy — at once for an active object, on activation for
// one created hidden. Objects built from a template, or by a scene builder,
// get every creation hook of the whole tree first, then the enable hooks. The
// first-frame hook (start) runs at the next frame's start step, before the
// component's first per-frame hook.
#pragma once

#include "platform/handle.h"
#include "platform/math.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class World;
class Scene;
class Object;
class Component;
class Collider;
class Time;
class Input;
class Store;
class Log;
class Random;
class Device;
class Sequence;
struct Collision;

/// Names a running timed sequence, so it can be stopped; tests false once
/// the sequence has ended.
struct SequenceHandle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  friend bool operator==(SequenceHandle, SequenceHandle) = default;
};

// ---------------------------------------------------------------------------
// Components

class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override;

  /// The object this component sits on; valid for the component's lifetime.
  Object& object() const { return *object_; }
  World& world() const;
  Scene& scene() const;

  // Shortcuts to the world's facilities.
  Time& time() const;
  Input& input() const;
  Store& store() const;
  Log& log() const;
  Random& random() const;
  Device& device() const;

  /// Whether the component itself is switched on (its object may still be
  /// hidden).
  bool enabled() const { return enabled_; }
  /// Switching a component off stops its per-frame and physics hooks, not
  /// its timed sequences.
  void set_enabled(bool on);
  /// Enabled, created, and its object shown in the hierarchy.
  bool is_active_and_enabled() const { return live_; }

  // --- Timed sequences (platform/sequence.h) ------------------------------
  // A sequence belongs to this component: it ends when the component is
  // destroyed or its object is hidden. Starting one runs its first step at
  // once, inside the call. Starting on a hidden object logs an error and
  // starts nothing.

  SequenceHandle start_sequence(Sequence sequence);
  SequenceHandle start_sequence(std::string_view name, Sequence sequence);
  /// Stops every running sequence of this component with that name.
  void stop_sequence(std::string_view name);
  void stop_sequence(SequenceHandle handle);
  void stop_all_sequences();
  /// Number of running sequences of this component with that name.
  std::size_t running_sequences(std::string_view name) const;

  // --- Hooks, called by the engine ----------------------------------------
  // They are public so that the engine can tell at compile time which of the
  // per-frame hooks a component type overrides; game code does not call them.

  virtual void awake() {}                               ///< creation (first time the object is active)
  virtual void start() {}                               ///< first-frame hook, before the first update
  virtual void on_enable() {}                           ///< became active and enabled
  virtual void on_disable() {}                          ///< stopped being active and enabled
  virtual void on_destroy() {}                          ///< being destroyed (only if it was created)
  virtual void update() {}                              ///< every frame
  virtual void fixed_update() {}                        ///< every physics step, before the world steps
  virtual void late_update() {}                         ///< every frame, after all per-frame work
  virtual void on_collision_enter(const Collision&) {}  ///< a contact began
  virtual void on_collision_exit(const Collision&) {}   ///< a contact ended
  virtual void on_trigger_enter(Collider&) {}           ///< a collider entered this trigger

 private:
  friend class Object;
  friend class Scene;

  enum Hook : std::uint8_t { kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4 };

  Object* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_ = false;
  bool started_ = false;
  bool start_queued_ = false;
  bool destroying_ = false;
  bool deferred_ = false;  // created inside a batch, hooks not yet run
  std::uint8_t hooks_ = 0;
};

/// A reference to a component of type T.
template <class T>
using ComponentRef = Ref<T>;

// ---------------------------------------------------------------------------
// Objects

class Object : public Tracked {
 public:
  ~Object() override;

  // --- Identity ------------------------------------------------------------
  const std::string& name() const { return name_; }
  void set_name(std::string_view name) { name_ = name; }
  /// "Untagged" unless set.
  const std::string& tag() const { return tag_; }
  void set_tag(std::string_view tag) { tag_ = tag; }
  bool compare_tag(std::string_view tag) const { return tag_ == tag; }
  /// Physics layer index (Scene::layer gives names); 0 is "Default".
  int layer() const { return layer_; }
  void set_layer(int layer);
  /// Sets the layer of this object and all its descendants.
  void set_layer_recursive(int layer);

  // --- Showing and hiding -------------------------------------------------
  /// The object's own shown flag.
  bool active_self() const { return active_self_; }
  /// Shown in the hierarchy: it and all its parents are shown.
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool shown);

  // --- Hierarchy ------------------------------------------------------------
  Object* parent() const { return parent_; }
  /// Moves the object under `parent` (nullptr: to the scene root), as the
  /// last child. keep_world_pose keeps its place in the world; otherwise its
  /// local values are kept.
  void set_parent(Object* parent, bool keep_world_pose = true);
  std::size_t child_count() const { return children_.size(); }
  /// Child by index; nullptr if out of range.
  Object* child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  const std::vector<Object*>& children() const { return children_; }
  std::size_t sibling_index() const;
  void set_sibling_index(std::size_t index);
  /// Descendant by relative path "a/b/c" (hidden ones too); nullptr if none.
  Object* find_child(std::string_view path) const;
  Object& root();
  bool is_child_of(const Object& ancestor) const;
  /// "parent/child/this" from the scene root.
  std::string path() const;

  // --- Transform --------------------------------------------------------------
  // Local values are relative to the parent; world values are derived. Angles
  // in degrees where the name says so.
  Vec3 local_position() const { return local_position_; }
  Quat local_rotation() const { return local_rotation_; }
  Vec3 local_scale() const { return local_scale_; }
  void set_local_position(Vec3 p);
  void set_local_rotation(Quat q);
  void set_local_scale(Vec3 s);
  void set_local_euler_degrees(Vec3 degrees) { set_local_rotation(quat_from_euler_degrees(degrees)); }
  Vec3 local_euler_degrees() const { return euler_degrees_from_quat(local_rotation_); }

  Vec3 position() const;
  Quat rotation() const;
  /// World scale, ignoring any skew from rotated parents.
  Vec3 lossy_scale() const;
  void set_position(Vec3 world);
  void set_rotation(Quat world);
  void set_position_and_rotation(Vec3 world_position, Quat world_rotation);
  void set_euler_degrees(Vec3 degrees) { set_rotation(quat_from_euler_degrees(degrees)); }
  Vec3 euler_degrees() const { return euler_degrees_from_quat(rotation()); }

  Mat4 local_matrix() const;
  Mat4 local_to_world() const;
  Mat4 world_to_local() const;
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 transform_point(Vec3 local) const { return Vec3(local_to_world() * Vec4(local, 1.0f)); }
  Vec3 inverse_transform_point(Vec3 world) const { return Vec3(world_to_local() * Vec4(world, 1.0f)); }

  /// Writes the world pose without reporting a move (the physics engine's
  /// own write-back; everything else uses set_position / set_rotation).
  void set_pose_from_physics(Vec3 world_position, Quat world_rotation);

  // --- Components ---------------------------------------------------------------
  /// Adds a component built from `args`. Outside a batch its creation and
  /// enable hooks run at once (if the object is shown).
  template <class T, class... A>
  T& add_component(A&&... args);

  template <class T>
  T* get_component() const;
  template <class T>
  std::vector<T*> get_components() const;
  /// First T on this object or a descendant, depth first; hidden descendants
  /// only if asked.
  template <class T>
  T* get_component_in_children(bool include_hidden = false) const;
  template <class T>
  std::vector<T*> get_components_in_children(bool include_hidden = false) const;
  /// First T on this object or an ancestor.
  template <class T>
  T* get_component_in_parent() const;

  std::span<const std::unique_ptr<Component>> components() const { return components_; }

  World& world() const;
  Scene& scene() const { return *scene_; }
  /// True once destruction was asked for (the object is gone from finds).
  bool destroying() const { return destroying_; }

 private:
  friend class Scene;
  friend class Component;
  Object(Scene& scene, std::string_view name);

  Component& attach(std::unique_ptr<Component> component, std::uint8_t hooks);
  void mark_moved();
  /// The world pose changed (this object's or a parent's): forget the cached
  /// world values of this object and everything below it.
  void invalidate_world() const;
  /// Fills the cache from the parent's world values and the local ones.
  void update_world() const;

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool destroying_ = false;
  bool kept_ = false;
  bool moved_ = false;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 local_position_{0.0f};
  Quat local_rotation_ = identity_rotation();
  Vec3 local_scale_{1.0f};
  std::size_t index_in_scene_ = 0;

  // World values, computed when asked for and kept until a pose above or at
  // this object changes. A dirty object's descendants are all dirty too.
  mutable Mat4 world_matrix_{1.0f};
  mutable Mat4 world_inverse_{1.0f};
  mutable Quat world_rotation_ = identity_rotation();
  mutable Vec3 world_scale_{1.0f};
  mutable bool world_dirty_ = true;
  mutable bool inverse_dirty_ = true;
};

using ObjectRef = Ref<Object>;

// ---------------------------------------------------------------------------
// Templates

/// A recipe for an object tree: a name and a function that fills a fresh root
/// object (its children, components and their settings). Copies share the
/// recipe. An empty template (no recipe) tests false.
class ObjectTemplate {
 public:
  using Build = std::function<void(Object& root)>;
  ObjectTemplate() = default;
  ObjectTemplate(std::string name, Build build, std::string source = {});

  const std::string& name() const;
  /// What the template was made from, so that something recorded against it
  /// can tell a changed one: a hash of its file, or a version its maker
  /// raises whenever it changes. Empty: not told.
  const std::string& source() const;
  explicit operator bool() const { return static_cast<bool>(recipe_); }
  void build(Object& root) const;

 private:
  struct Recipe {
    std::string name;
    Build build;
    std::string source;
  };
  std::shared_ptr<const Recipe> recipe_;
};

/// One entry of the app's scene list.
struct SceneDefinition {
  std::string name;
  std::function<void(Scene&)> build;
};

// ---------------------------------------------------------------------------
// The scene

class Scene {
 public:
  explicit Scene(World& world);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  World& world() const { return world_; }

  // --- Creating ---------------------------------------------------------------
  /// A new, shown object at the origin under `parent` (nullptr: a root).
  Object& create(std::string_view name, Object* parent = nullptr);

  /// Builds the template's tree as "<Name>(Clone)" under `parent`, keeping
  /// the template's local pose. Every creation hook of the tree runs inside
  /// the call, then the enable hooks. An empty template asserts.
  Object& instantiate(const ObjectTemplate& recipe, Object* parent = nullptr);
  /// As above, with the root placed at a world position and rotation.
  Object& instantiate(const ObjectTemplate& recipe, Vec3 position, Quat rotation, Object* parent = nullptr);

  /// While a Batch lives, new components wait with their hooks; when the
  /// last batch closes, every waiting creation hook runs, then every enable
  /// hook, in creation order. Scene builders and templates run in one.
  class Batch {
   public:
    explicit Batch(Scene& scene);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Scene& scene_;
  };

  // --- Destroying -------------------------------------------------------------
  /// Destroys the object and its children at the end of this frame, or once
  /// `delay_seconds` of game time have passed. The object leaves every find
  /// as soon as its destruction is carried out... or at once for no delay.
  void destroy(Object& object, float delay_seconds = 0.0f);
  /// Removes one component at the end of the frame.
  void destroy(Component& component);

  /// Keeps a root object (and its children) when another scene loads.
  void keep_across_loads(Object& object);

  // --- Finding ------------------------------------------------------------------
  /// First object with that name, depth first over the roots in order; with
  /// slashes, the path "a/b/c" where "a" is any object. Hidden objects are
  /// found too; objects being destroyed are not.
  Object* find(std::string_view name_or_path) const;
  /// First shown object with the tag.
  Object* find_with_tag(std::string_view tag) const;
  /// Every shown object with the tag, in depth-first order.
  std::vector<Object*> find_all_with_tag(std::string_view tag) const;
  /// First component of type T on a shown object.
  template <class T>
  T* find_component() const;
  template <class T>
  std::vector<T*> find_components(bool include_hidden = false) const;
  /// Calls `fn` for every live object, depth first.
  void each_object(const std::function<void(Object&)>& fn) const;

  const std::vector<Object*>& roots() const { return roots_; }
  std::size_t object_count() const { return objects_.size(); }

  // --- Layers ---------------------------------------------------------------------
  /// Index of a named layer, registering it on first use; at most 32.
  int layer(std::string_view name);
  /// Name of a layer index ("" for an unused index).
  std::string_view layer_name(int index) const;
  static constexpr int kMaxLayers = 32;

  // --- Scene list ----------------------------------------------------------------
  void set_scene_list(std::vector<SceneDefinition> scenes);
  const std::vector<SceneDefinition>& scene_list() const { return scene_list_; }
  /// Asks for a scene by name or list position; it loads at the end of the
  /// frame. An unknown one is one log line and nothing else.
  void load(std::string_view name);
  void load(int index);
  /// Builds a scene at once (start-up and tests). Returns false if unknown.
  bool load_now(std::string_view name);
  bool load_now(int index);
  const std::string& active_scene_name() const { return active_scene_; }
  bool load_pending() const { return pending_load_ >= 0; }

  // --- Engine side ----------------------------------------------------------------
  /// Objects moved by code since the last call (not by the physics engine),
  /// for the physics engine to follow. Only kept once someone asked.
  std::vector<ObjectRef> take_moved();
  /// Runs the engine-side steps of the frame.
  void run_fixed_updates();
  void run_starts();
  void run_updates();
  void run_late_updates();
  /// Carries out the destructions that are due at `game_time`, then a scene
  /// load that was asked for.
  void flush(double game_time);
  /// Destroys everything at once (the world is closing).
  void destroy_all_now();

 private:
  friend class Object;
  friend class Component;

  void register_component(Component& c);
  void refresh(Component& c);
  void set_hierarchy_active(Object& o, bool active);
  void mark_destroying(Object& o);
  void teardown(Object& o);
  void teardown_component(Component& c);
  void compact_lists();
  bool build_scene(std::size_t index);
  void end_batch();
  Object* find_path(std::string_view path) const;
  Object* find_name_under(const std::vector<Object*>& level, std::string_view name) const;

  World& world_;
  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<Object*> roots_;
  std::vector<Component*> updaters_;
  std::vector<Component*> fixed_updaters_;
  std::vector<Component*> late_updaters_;
  std::vector<Component*> start_queue_;
  std::vector<Component*> batch_pending_;
  int batch_depth_ = 0;
  bool lists_dirty_ = false;

  struct DelayedDestroy {
    ObjectRef object;
    double due;
  };
  std::vector<DelayedDestroy> delayed_;
  std::vector<ObjectRef> destroy_queue_;
  std::vector<Ref<Component>> component_destroy_queue_;

  std::vector<ObjectRef> moved_;
  bool track_moves_ = false;

  std::array<std::string, kMaxLayers> layers_{};
  std::vector<SceneDefinition> scene_list_;
  std::string active_scene_;
  int pending_load_ = -1;
};

// ---------------------------------------------------------------------------
// Template definitions

namespace detail {
template <class T>
std::uint8_t hooks_of() {
  std::uint8_t h = 0;
  if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) h |= 1;
  if constexpr (!std::is_same_v<decltype(&T::fixed_update), void (Component::*)()>) h |= 2;
  if constexpr (!std::is_same_v<decltype(&T::late_update), void (Component::*)()>) h |= 4;
  return h;
}
}  // namespace detail

template <class T, class... A>
T& Object::add_component(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
  auto component = std::make_unique<T>(std::forward<A>(args)...);
  T& ref = *component;
  attach(std::move(component), detail::hooks_of<T>());
  return ref;
}

template <class T>
T* Object::get_component() const {
  for (const auto& c : components_) {
    if (c->destroying_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Object::get_components() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (c->destroying_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
T* Object::get_component_in_children(bool include_hidden) const {
  if (!include_hidden && !active_in_hierarchy_) return nullptr;
  if (T* t = get_component<T>()) return t;
  for (Object* child : children_) {
    if (child->destroying_) continue;
    if (T* t = child->get_component_in_children<T>(include_hidden)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Object::get_components_in_children(bool include_hidden) const {
  std::vector<T*> out;
  if (!include_hidden && !active_in_hierarchy_) return out;
  for (T* t : get_components<T>()) out.push_back(t);
  for (Object* child : children_) {
    if (child->destroying_) continue;
    for (T* t : child->get_components_in_children<T>(include_hidden)) out.push_back(t);
  }
  return out;
}

template <class T>
T* Object::get_component_in_parent() const {
  for (const Object* o = this; o; o = o->parent_) {
    if (T* t = o->get_component<T>()) return t;
  }
  return nullptr;
}

template <class T>
T* Scene::find_component() const {
  T* found = nullptr;
  each_object([&](Object& o) {
    if (!found && o.active_in_hierarchy()) found = o.get_component<T>();
  });
  return found;
}

template <class T>
std::vector<T*> Scene::find_components(bool include_hidden) const {
  std::vector<T*> out;
  each_object([&](Object& o) {
    if (!include_hidden && !o.active_in_hierarchy()) return;
    for (T* t : o.get_components<T>()) out.push_back(t);
  });
  return out;
}

}  // namespace engine
