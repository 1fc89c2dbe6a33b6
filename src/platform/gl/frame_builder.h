// The CPU half of drawing a frame: walks the scene, the particles and the
// overlay and turns them into flat lists that the GL half submits. Nothing
// here touches GL, so it can be timed apart from the driver and tested
// without a display.
//
// Everything a list points at (renderers, texture handles) belongs to the
// scene or the overlay and stays valid only until the frame's scene work
// resumes; the lists are rebuilt every frame.
#pragma once

#include "platform/math.h"
#include "platform/particles.h"
#include "platform/render.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine::gl {

/// Per-frame values shared by every 3D shader, in the std140 layout of the
/// shaders' "Frame" uniform block.
struct FrameUniforms {
  Mat4 view_projection{1.0f};
  Mat4 inverse_view_projection{1.0f};          ///< for the sky's view rays
  Mat4 shadow_matrix{1.0f};                    ///< world to shadow-map texture coordinates and depth
  Vec4 camera{0.0f};                           ///< xyz: camera position
  Vec4 sun_direction{0.0f, 1.0f, 0.0f, 0.0f};  ///< xyz: unit vector towards the sun
  Vec4 sun_color{0.0f};                        ///< rgb: colour times intensity (0: no sun)
  Vec4 ambient{0.0f};                          ///< rgb: ambient light
  Vec4 fog{0.0f};                              ///< rgb: fog colour; a: 1 / full-fog distance (0: no fog)
  Vec4 params{0.0f};  ///< x: seconds for moving water; y: 1 with shadows; z: shadow texel (uv); w: normal offset (m)
};
static_assert(sizeof(FrameUniforms) == 3 * 64 + 6 * 16, "std140 layout of the Frame block");

/// One mesh to draw.
struct MeshDraw {
  const MeshRenderer* renderer = nullptr;  ///< mesh and material
  Mat4 model{1.0f};
  glm::mat3 normal_matrix{1.0f};
  float depth = 0.0f;     ///< distance along the view direction, for sorting
  bool mirrored = false;  ///< a negative scale turns the mesh's winding over
};

/// Quads that share a texture, drawn with one call.
struct QuadBatch {
  const TextureRef* texture = nullptr;  ///< null or empty: plain colour
  std::uint32_t first = 0;              ///< first quad
  std::uint32_t count = 0;              ///< quads
};

struct ParticleVertex {
  Vec3 position;
  Vec2 uv;
  std::uint8_t color[4];
};
static_assert(sizeof(ParticleVertex) == 24);

struct OverlayVertex {
  Vec2 position;  ///< window pixels, origin top left
  Vec2 uv;
  std::uint8_t color[4];
};
static_assert(sizeof(OverlayVertex) == 20);

/// How far from the camera shadows reach, and the shadow map's size.
struct ShadowSettings {
  float distance = 45.0f;          ///< metres of view covered by the shadow map
  float reach = 60.0f;             ///< metres towards the sun that casters may stand outside the view
  int resolution = 2048;           ///< texels on a side
  float min_caster_texels = 1.5f;  ///< meshes with a bounding radius under this many texels cast nothing
};

/// Which parts of an overlay texture are see-through, on a coarse grid: a
/// cell is clear when every texel that filtering could sample for it (its
/// neighbours included) has alpha 0, so drawing it would change no pixel.
struct ClearCells {
  std::weak_ptr<Texture> source;
  std::uint64_t version = 0;
  int columns = 0;  ///< 0: the texture is not cut
  int rows = 0;
  std::vector<bool> clear;  ///< row by row, from the top
};

/// A particle in the order it is drawn.
struct ParticleRef {
  float depth;  ///< along the view direction
  const ParticleEmitter* emitter;
  const ParticleEmitter::Particle* particle;
};

struct FrameLists {
  bool has_camera = false;
  Vec4 clear_color{0.0f, 0.0f, 0.0f, 1.0f};
  const Material* sky = nullptr;  ///< drawn behind everything (with a camera)
  float sky_top = 0.5f;           ///< sine of the elevation seen at the top of the screen
  FrameUniforms uniforms;
  bool shadows = false;
  Mat4 light_view_projection{1.0f};  ///< the shadow pass's matrix

  std::vector<MeshDraw> opaque;       ///< in scene order; the GL half sorts them by state
  std::vector<MeshDraw> transparent;  ///< back to front
  std::vector<MeshDraw> casters;      ///< shadow casters inside the light's box

  std::vector<ParticleVertex> particle_vertices;  ///< four per quad, back to front
  std::vector<QuadBatch> particle_batches;
  std::vector<OverlayVertex> overlay_vertices;  ///< four per quad, in draw order
  std::vector<QuadBatch> overlay_batches;
  std::vector<ParticleRef> particle_order;  ///< scratch: particles sorted back to front
  std::vector<OverlayQuad> overlay_parts;   ///< scratch: the drawn parts of one overlay quad
  /// Kept from frame to frame: clear cells of the overlay's textures, by texture id.
  std::unordered_map<std::uint64_t, ClearCells> clear_cells;

  /// Empties the lists, keeping their memory.
  void clear();
};

/// Fills `out` with the scene seen by the renderer's main camera at
/// `viewport` pixels, the particles, and the overlay. `seconds` drives
/// moving water.
void build_frame(Renderer& renderer, const std::vector<ParticleEmitter*>* emitters, glm::ivec2 viewport, double seconds,
                 const ShadowSettings& shadow, FrameLists& out);

/// The part of `quad` inside its clip rectangle, with its texture
/// coordinates cut to match; false if nothing of it is left.
bool clip_overlay_quad(const OverlayQuad& quad, OverlayQuad& out);

/// The clear cells of `texture` (a grid of at most 16 by 16 cells; none for
/// textures under 32 texels on a side).
ClearCells find_clear_cells(const TextureRef& texture);

/// Appends to `out` the parts of `quad` (already clipped) that can change a
/// pixel: large textured quads lose their see-through cells (a full-screen
/// vignette keeps its edges, a round button loses its corners), anything
/// else is kept whole; a quad of alpha 0 is dropped. Same picture, less fill.
void cut_clear_cells(const OverlayQuad& quad, const ClearCells& cells, std::vector<OverlayQuad>& out);

/// A light-space projection covering `view_slice_corners` (eight world
/// points) from `towards_sun`, reaching `reach` metres further towards the
/// sun, snapped to whole texels so shadows stand still while the camera moves.
Mat4 fit_shadow_box(const Vec3 (&view_slice_corners)[8], Vec3 towards_sun, float reach, int resolution);

}  // namespace engine::gl
