// What the player sees: meshes with shared materials, a camera, a light, the
// sky, and a 2D overlay (the UI) drawn over the 3D scene.
//
// Everything here is plain data that game and content code build and change;
// the renderer backend (platform/gl/) reads it every frame and uploads what
// changed (each mesh, texture and material carries a version). Headless
// worlds install the base Renderer, which keeps the same state and draws
// nothing.
//
// Views follow the game's axes: y up, the course along +x, and a camera
// looking along its local +z sees +x to its right.
#pragma once

#include "platform/math.h"
#include "platform/mesh.h"
#include "platform/scene.h"
#include "platform/world.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// ---------------------------------------------------------------------------
// Textures and materials

/// RGBA pixels, 8 bits a channel, row 0 at the top. Change `pixels` and call
/// touch() to have the backend upload it again.
struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  ///< width * height * 4 bytes
  bool repeat = true;                ///< wrap (true) or clamp at the edges
  bool smooth = true;                ///< linear filtering and mipmaps, or nearest
  std::uint64_t version = 1;
  std::uint64_t id = 0;

  Texture(std::string name, int width, int height);
  /// One texture, one painting: a copy would share the painting left for
  /// later, and only one of the two would receive its pixels.
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  void set_pixel(int x, int y, Vec4 rgba);  ///< components in [0, 1]
  Vec4 pixel(int x, int y) const;
  void touch() { ++version; }

  /// Generated art is painted when first needed rather than when made:
  /// `paint` fills the texture (with set_pixel) the first time its pixels
  /// are asked for, through pixel(), set_pixel() or painted(). A headless
  /// run never draws, so never paints. Until then `pixels` is empty.
  void paint_later(std::function<void(Texture&)> paint);
  /// `pixels`, painted now if that was left for later (or, if a worker is
  /// painting it, once it is done). Backends read the pixels through this.
  const std::vector<std::uint8_t>& painted() const;

  /// While on (a renderer that draws turns it on), every texture left for
  /// later is also painted soon, in the order they were made, by a few
  /// worker threads: a world that draws finds most of its art painted when
  /// it first shows instead of painting it all inside one frame. A painter
  /// then runs on a worker, on a scratch texture of the same name and size,
  /// and must read other textures only through pixel() or painted(). Off
  /// drops the paintings not yet started (they are painted when first needed).
  static void paint_ahead(bool on);
  /// Puts this texture's painting at the front of the workers' queue if it
  /// still waits there: the renderer asks this of the textures a frame is
  /// about to draw, so that they are painted side by side, not in turn.
  void paint_first() const;

  /// The painting left for later, shared with the worker (render.cpp).
  struct PaintJob;

 private:
  std::shared_ptr<PaintJob> paint_;
};
using TextureRef = std::shared_ptr<Texture>;

enum class Shading {
  lit,           ///< lit by the sun and the ambient light, with shadows
  unlit,         ///< colour times texture, no light
  sky_gradient,  ///< for sky materials: `color` at the top, `color2` at the horizon
  water,         ///< lit, with moving ripples from the texture
};

/// A material is shared by every object that uses it: changing it changes
/// all of them at once (the scenery swaps its textures this way).
class Material {
 public:
  explicit Material(std::string name, Vec4 color = Vec4(1.0f), Shading shading = Shading::lit);

  const std::string& name() const { return name_; }
  Vec4 color() const { return color_; }
  void set_color(Vec4 c);
  /// Second colour: the horizon of a sky gradient, the glow of a sky's sun.
  Vec4 color2() const { return color2_; }
  void set_color2(Vec4 c);
  const TextureRef& main_texture() const { return main_texture_; }
  void set_main_texture(TextureRef t);
  /// Texture repeats per metre of world space (0: use the mesh's UVs).
  float texture_scale() const { return texture_scale_; }
  void set_texture_scale(float s);
  Shading shading() const { return shading_; }
  std::uint64_t version() const { return version_; }

 private:
  std::string name_;
  Vec4 color_;
  Vec4 color2_{1.0f};
  TextureRef main_texture_;
  float texture_scale_ = 0.0f;
  Shading shading_;
  std::uint64_t version_ = 1;
};
using MaterialRef = std::shared_ptr<Material>;

// ---------------------------------------------------------------------------
// Components

class Renderer;

/// Draws a mesh with a material at its object's world transform while the
/// object is shown.
class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(MeshRef mesh, MaterialRef material) : mesh(std::move(mesh)), material(std::move(material)) {}
  MeshRef mesh;
  MaterialRef material;
  bool cast_shadows = true;

  void on_enable() override;
  void on_disable() override;
};

/// A perspective camera looking along its object's +z.
class Camera : public Component {
 public:
  float fov_degrees = 50.0f;  ///< vertical field of view
  float near_plane = 0.3f;
  float far_plane = 600.0f;
  Vec4 clear_color{0.45f, 0.65f, 0.9f, 1.0f};  ///< behind everything when there is no sky

  /// View and projection for a viewport of `aspect` (width / height).
  Mat4 view() const;
  Mat4 projection(float aspect) const;

  void on_enable() override;
  void on_disable() override;
};

/// The sun: a directional light shining along its object's +z.
class Light : public Component {
 public:
  Vec3 color{1.0f, 0.97f, 0.9f};
  float intensity = 1.0f;
  bool shadows = true;

  void on_enable() override;
  void on_disable() override;
};

// ---------------------------------------------------------------------------
// The 2D overlay

/// One textured, tinted rectangle of the overlay, in window pixels (origin
/// top left, y down). A null texture is plain colour.
struct OverlayQuad {
  Vec2 min;
  Vec2 max;
  Vec2 uv_min{0.0f, 0.0f};
  Vec2 uv_max{1.0f, 1.0f};
  Vec4 color{1.0f};
  TextureRef texture;
  /// Pixels outside this rectangle are not drawn (min > max: no clipping).
  Vec2 clip_min{1.0f, 1.0f};
  Vec2 clip_max{0.0f, 0.0f};
};

/// Quads drawn in order over the 3D scene. Rebuilt every frame by whoever
/// draws 2D (the UI).
struct OverlayDrawList {
  std::vector<OverlayQuad> quads;
  void clear() { quads.clear(); }
  void add(const OverlayQuad& q) { quads.push_back(q); }
};

// ---------------------------------------------------------------------------
// The renderer

/// Settings of the scene's look and the lists the backend draws. This base
/// class is the null renderer (headless): it keeps the state, draws nothing.
class Renderer : public System {
 public:
  /// Found through the world's registry (World::install_service<Renderer>).
  using ServiceInterface = Renderer;
  explicit Renderer(World& world) : world_(world) {}

  /// The scene's sky; null: the camera's clear colour.
  const MaterialRef& sky() const { return sky_; }
  void set_sky(MaterialRef sky) { sky_ = std::move(sky); }
  Vec3 ambient_light() const { return ambient_; }
  void set_ambient_light(Vec3 a) { ambient_ = a; }
  /// Distance fog: colour and the distance at which it is full (0: none).
  Vec4 fog_color() const { return fog_color_; }
  float fog_distance() const { return fog_distance_; }
  void set_fog(Vec4 color, float distance) {
    fog_color_ = color;
    fog_distance_ = distance;
  }

  /// The 2D overlay of this frame.
  OverlayDrawList& overlay() { return overlay_; }
  /// Whether the overlay is wanted this frame: a drawing backend always
  /// wants it; the null renderer only when asked (tests that read it), so a
  /// headless run does not build quads nobody draws.
  virtual bool collects_overlay() const { return collect_overlay_; }
  void set_collect_overlay(bool on) { collect_overlay_ = on; }
  /// Size of the drawing area in pixels (the window's, or 1280x720 headless).
  virtual glm::ivec2 viewport() const { return {1280, 720}; }

  /// Writes a PNG of the next frame drawn. Returns false (with a log line)
  /// where nothing is drawn (headless).
  virtual bool request_screenshot(const std::filesystem::path& path);

  /// The camera drawn from: the first active one.
  Camera* main_camera() const { return cameras_.empty() ? nullptr : cameras_.front(); }
  Light* sun() const { return lights_.empty() ? nullptr : lights_.front(); }
  const std::vector<MeshRenderer*>& mesh_renderers() const { return mesh_renderers_; }

  // Called by the components.
  void add(MeshRenderer& r) { mesh_renderers_.push_back(&r); }
  void remove(MeshRenderer& r) { std::erase(mesh_renderers_, &r); }
  void add(Camera& c) { cameras_.push_back(&c); }
  void remove(Camera& c) { std::erase(cameras_, &c); }
  void add(Light& l) { lights_.push_back(&l); }
  void remove(Light& l) { std::erase(lights_, &l); }

  void frame_begin() override { overlay_.clear(); }

 protected:
  World& world_;

 private:
  MaterialRef sky_;
  Vec3 ambient_{0.35f, 0.38f, 0.45f};
  Vec4 fog_color_{0.7f, 0.8f, 0.9f, 1.0f};
  float fog_distance_ = 0.0f;
  OverlayDrawList overlay_;
  bool collect_overlay_ = false;
  std::vector<MeshRenderer*> mesh_renderers_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
};

/// Procedural textures made in code.
namespace textures {
/// A flat colour.
TextureRef solid(std::string name, Vec4 color, int size = 4);
/// Two colours in squares of `cell` pixels.
TextureRef checker(std::string name, Vec4 a, Vec4 b, int size = 64, int cell = 8);
/// Value noise between two colours; `seed` picks the pattern.
TextureRef noise(std::string name, Vec4 a, Vec4 b, int size = 128, float scale = 8.0f, std::uint32_t seed = 1);
}  // namespace textures

}  // namespace engine
