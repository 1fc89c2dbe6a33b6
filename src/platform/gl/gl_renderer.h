// The renderer behind a real window: draws the scene's meshes with their
// shared materials, the sky, the sun's shadows, fog, particles and the 2D
// overlay with OpenGL 3.3 core or OpenGL ES 3.0 (through libepoxy).
//
// Created once the window's GL context is current, and destroyed while it
// still is. Meshes, textures and materials go to the GPU the first time they
// are drawn and again when their version changes; GPU copies of things the
// game has let go of are freed within a few frames.
//
// A frame is drawn into the renderer's own (multisampled where the driver
// offers it) framebuffer and then copied to the window, so the last frame
// can be read back at any time for screenshots and tests.
#pragma once

#include "platform/gl/frame_builder.h"
#include "platform/render.h"
#include "platform/window.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace engine {

/// The passes of a frame, in the order they are drawn.
enum class RenderPass { shadow, opaque, sky, transparent, particles, overlay, present, count };

/// The name of a pass in benchmark tables ("shadow", "opaque", ...).
const char* render_pass_name(RenderPass pass);

/// What one pass of the last frame drew.
struct PassStats {
  int draw_calls = 0;
  std::size_t triangles = 0;
  int uploads = 0;           ///< meshes, textures and materials sent to the GPU during the pass
  std::int64_t pixels = -1;  ///< samples written (depth test passed); -1: not counted
};

/// What the last frame cost and held.
struct RenderStats {
  double prepare_seconds = 0.0;  ///< CPU only: scene walk, culling, sorting, particle and overlay vertices
  double submit_seconds = 0.0;   ///< GPU uploads and GL calls, driver included (llvmpipe draws here too)
  int draw_calls = 0;
  std::size_t triangles = 0;
  int shadow_casters = 0;
  int uploads = 0;             ///< meshes, textures and materials sent to the GPU this frame
  std::size_t gpu_meshes = 0;  ///< held on the GPU now
  std::size_t gpu_textures = 0;
  std::size_t gpu_materials = 0;
  std::array<PassStats, static_cast<std::size_t>(RenderPass::count)> passes{};  ///< by RenderPass
  const PassStats& pass(RenderPass p) const { return passes[static_cast<std::size_t>(p)]; }
};

/// What the renderer holds, in bytes. The GPU side is what the driver
/// needs for it (a software rasteriser keeps it in our process); the CPU
/// side is what the textures and meshes drawn keep in memory themselves.
struct RenderMemory {
  std::size_t textures = 0;       ///< GPU textures with their mipmaps, glyph atlases left out
  std::size_t font_atlases = 0;   ///< GPU glyph atlases
  std::size_t meshes = 0;         ///< GPU vertex and index buffers
  std::size_t shadow_map = 0;     ///< the sun's depth map
  std::size_t frame_targets = 0;  ///< the offscreen frame: colour, depth, resolve copy
  std::size_t cpu_textures = 0;   ///< pixels the textures drawn keep
  std::size_t cpu_meshes = 0;     ///< vertices and indices the meshes drawn keep
};

/// RGBA pixels, 8 bits a channel, top row first.
struct FrameImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  /// The pixel at (x, y) from the top left, components 0 to 255.
  glm::ivec4 at(int x, int y) const;
};

/// Writes `image` as a PNG; false (nothing written) if the file cannot be.
bool write_png(const std::filesystem::path& path, const FrameImage& image);

/// Negative values choose for the device: a GPU gets 4 samples and a 2048
/// shadow map; a software rasteriser (Mesa's llvmpipe under Xvfb) gets no
/// multisampling and a 1024 map, which would otherwise cost it more than a
/// third of its frame rate.
struct GlRendererSettings {
  int msaa_samples = -1;       ///< samples per pixel wanted, capped by the driver (0 or 1: none)
  int shadow_resolution = -1;  ///< shadow-map texels on a side (0: no shadows)
  /// Benchmarks: count the pixels each pass writes with occlusion queries
  /// (OpenGL 3.3 only). Each frame then waits for the GPU: never in the game.
  bool count_pixels = false;
  /// Tests and tools: draw each frame into a target of the renderer's own and
  /// copy it to the window, so that read_last_frame() can read it after the
  /// window showed it. Otherwise a frame without multisampling is drawn
  /// straight into the window's back buffer, which saves the copy.
  bool keep_frames = false;
};

class GlRenderer : public Renderer {
 public:
  /// Builds the renderer on `window`'s current context (which must outlive
  /// it). Returns nullptr after one error line if the context is too old or
  /// a shader does not build.
  static std::unique_ptr<GlRenderer> create(World& world, Window& window, const GlRendererSettings& settings = {});
  ~GlRenderer() override;

  void render() override;
  /// The window's drawable size in pixels.
  glm::ivec2 viewport() const override;
  bool collects_overlay() const override { return true; }
  /// The next frame drawn is also written to `path` as a PNG (one log line
  /// says where, or why not).
  bool request_screenshot(const std::filesystem::path& path) override;

  /// The last frame drawn (empty before the first, and, with one error line,
  /// when frames go straight to the window: see `keep_frames`).
  FrameImage read_last_frame();
  const RenderStats& stats() const { return stats_; }
  /// What the renderer holds now (walks its caches: for benchmarks).
  RenderMemory memory() const;
  /// Samples per pixel of the frame (1: no multisampling).
  int msaa_samples() const;
  /// Shadow-map texels on a side (0: no shadows).
  int shadow_resolution() const;
  bool gles() const;
  /// True on a software rasteriser.
  bool software() const;

 private:
  struct Gpu;
  GlRenderer(World& world, Window& window, const GlRendererSettings& settings);
  Window& window_;
  gl::ShadowSettings shadows_;
  std::unique_ptr<Gpu> gpu_;
  gl::FrameLists lists_;
  RenderStats stats_;
  std::filesystem::path screenshot_path_;
};

}  // namespace engine
