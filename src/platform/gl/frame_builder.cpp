/*
 * Turns the renderer's scene and overlay into culled and ordered lists of draws, vertices and
 * uniforms, kept in a FrameLists that is reused from frame to frame. build_frame does the overlay
 * first, since it needs no camera: each quad is clipped, cut around the fully transparent cells of
 * its texture and batched. With a camera it then sets the uniforms, fits the shadow box and sorts
 * meshes into casters, opaque and transparent draws, with particles last. The shadow box must come
 * before the meshes, because its matrix and texel size decide which of them cast. The lists point
 * into the renderer's objects and emitters, which must stay unchanged until the lists have been
 * used.
 */
#include "platform/gl/frame_builder.h"

#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::gl {
namespace {

// Frustum planes (a, b, c, d with the normal pointing inside) of a
// view-projection matrix.
struct Frustum {
  std::array<Vec4, 6> planes;

  // After the transpose, t[i] is row i of the matrix. A point is inside the left plane when x >=
  // -w in clip space, which is the dot product of row 3 plus row 0 with the point being at least
  // zero; the other five planes follow the same pattern.
  explicit Frustum(const Mat4& m) {
    const Mat4 t = glm::transpose(m);
    planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    // With unit normals the plane equation gives a distance in world units, which sees can compare
    // with a radius.
    for (Vec4& p : planes) p /= glm::length(Vec3(p));
  }
  // Errs towards visible: a sphere near a corner of the frustum can pass all six planes and still
  // be off screen, but one that touches the inside is not rejected.
  bool sees(Vec3 centre, float radius) const {
    for (const Vec4& p : planes) {
      if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    }
    return true;
  }
};

void to_bytes(Vec4 c, std::uint8_t (&out)[4]) {
  // Adding 0.5 rounds to the nearest byte: 0.5 becomes 128. An alpha below about 0.002 becomes 0,
  // which the overlay code takes as invisible.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(std::clamp(c[i], 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Bounding sphere of a mesh under a model matrix.
void world_sphere(const Mesh& mesh, const Mat4& model, Vec3& centre, float& radius) {
  centre = Vec3(model * Vec4((mesh.bounds_min + mesh.bounds_max) * 0.5f, 1.0f));
  // The longest axis sets the scale, so that the sphere still encloses an unevenly stretched mesh:
  // a scale of (1, 3, 2) triples the radius.
  const float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
  radius = glm::length(mesh.bounds_max - mesh.bounds_min) * 0.5f * scale;
}

// Extends the last batch when the texture is the same and the quad comes right after it, and
// otherwise opens a new one. Earlier batches are not searched, since that would change the drawing
// order: textures A, A, B, A give three batches. The batch keeps the pointer to the reference, so
// that reference must outlive it.
void add_quad_batch(std::vector<QuadBatch>& batches, const TextureRef* texture, std::uint32_t quad) {
  const Texture* t = texture ? texture->get() : nullptr;
  if (!batches.empty()) {
    QuadBatch& last = batches.back();
    // Textures are compared, not the addresses of the references, because two quads can hold
    // separate references to one texture.
    const Texture* lt = last.texture ? last.texture->get() : nullptr;
    if (lt == t && last.first + last.count == quad) {
      ++last.count;
      return;
    }
  }
  batches.push_back(QuadBatch{texture, quad, 1});
}

void build_particles(const std::vector<ParticleEmitter*>& emitters, Vec3 eye, Vec3 forward, Vec3 right, Vec3 up,
                     const Frustum& frustum, FrameLists& out) {
  std::vector<ParticleRef>& items = out.particle_order;
  items.clear();
  for (const ParticleEmitter* e : emitters) {
    // The size in between never exceeds the larger end, and a corner lies only about 0.71 sizes
    // from the centre, so this radius covers the whole quad at any age.
    const float largest = std::max(e->start_size, e->end_size);
    for (const auto& p : e->particles()) {
      if (!frustum.sees(p.position, largest)) continue;
      items.push_back(ParticleRef{glm::dot(p.position - eye, forward), e, &p});
    }
  }
  // Soft particles blend: the farthest first.
  std::sort(items.begin(), items.end(), [](const ParticleRef& a, const ParticleRef& b) { return a.depth > b.depth; });
  out.particle_vertices.reserve(items.size() * 4);
  std::uint32_t quad = 0;
  for (const ParticleRef& it : items) {
    const ParticleEmitter& e = *it.emitter;
    const auto& p = *it.particle;
    // A particle without a lifetime counts as finished, which also avoids dividing by zero. At age
    // 1 of 4, t is 0.25, and a size going from 2 to 4 is then 2.5.
    const float t = p.lifetime > 0.0f ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    const float half = glm::mix(e.start_size, e.end_size, t) * 0.5f;
    ParticleVertex v{};
    to_bytes(glm::mix(e.start_color, e.end_color, t), v.color);
    const Vec3 r = right * half;
    const Vec3 u = up * half;
    // Corners go round the quad from the lower left, with v growing downwards. The camera's right
    // and up axes make the quad face the view.
    v.position = p.position - r - u, v.uv = {0.0f, 1.0f};
    out.particle_vertices.push_back(v);
    v.position = p.position + r - u, v.uv = {1.0f, 1.0f};
    out.particle_vertices.push_back(v);
    v.position = p.position + r + u, v.uv = {1.0f, 0.0f};
    out.particle_vertices.push_back(v);
    v.position = p.position - r + u, v.uv = {0.0f, 0.0f};
    out.particle_vertices.push_back(v);
    add_quad_batch(out.particle_batches, e.texture ? &e.texture : nullptr, quad++);
  }
}

void add_overlay_quad(const OverlayQuad& q, const TextureRef* texture, FrameLists& out) {
  OverlayVertex v{};
  to_bytes(q.color, v.color);
  v.position = {q.min.x, q.min.y}, v.uv = {q.uv_min.x, q.uv_min.y};
  out.overlay_vertices.push_back(v);
  v.position = {q.max.x, q.min.y}, v.uv = {q.uv_max.x, q.uv_min.y};
  out.overlay_vertices.push_back(v);
  v.position = {q.max.x, q.max.y}, v.uv = {q.uv_max.x, q.uv_max.y};
  out.overlay_vertices.push_back(v);
  v.position = {q.min.x, q.max.y}, v.uv = {q.uv_min.x, q.uv_max.y};
  out.overlay_vertices.push_back(v);
  // The number of the quad just added, as each one takes four vertices: after the first, 4 / 4 - 1
  // = 0.
  add_quad_batch(out.overlay_batches, texture, static_cast<std::uint32_t>(out.overlay_vertices.size() / 4 - 1));
}

const ClearCells& clear_cells_of(const TextureRef& texture, FrameLists& out) {
  // Textures made afresh every frame (a spinner's) would fill the cache:
  // entries of textures the game let go of are dropped now and then.
  if (out.clear_cells.size() >= 512 && !out.clear_cells.contains(texture->id))
    std::erase_if(out.clear_cells, [](const auto& e) { return e.second.source.expired(); });
  // try_emplace leaves an existing entry alone, so added tells a new entry from a cached one.
  auto [it, added] = out.clear_cells.try_emplace(texture->id);
  ClearCells& cells = it->second;
  // A changed version means the texture was repainted. The two owner_before tests compare
  // ownership and work on an expired reference too, so an entry left by a dead texture is not
  // taken for a new one with the same id.
  if (added || cells.version != texture->version || cells.source.owner_before(texture) ||
      texture.owner_before(cells.source)) {
    cells = find_clear_cells(texture);
  }
  return cells;
}

void build_overlay(const OverlayDrawList& list, FrameLists& out) {
  out.overlay_vertices.reserve(list.quads.size() * 4);
  std::vector<OverlayQuad>& parts = out.overlay_parts;
  OverlayQuad q;
  for (const OverlayQuad& original : list.quads) {
    if (!clip_overlay_quad(original, q)) continue;
    // Points at the list's own quad and not at q or a part: batches keep this pointer, while q and
    // the parts are overwritten by the next quad.
    const TextureRef* texture = original.texture ? &original.texture : nullptr;
    if (!texture) {
      std::uint8_t rgba[4];
      to_bytes(q.color, rgba);
      if (rgba[3] != 0) add_overlay_quad(q, texture, out);
      continue;
    }
    parts.clear();
    cut_clear_cells(q, clear_cells_of(original.texture, out), parts);
    for (const OverlayQuad& part : parts) add_overlay_quad(part, texture, out);
  }
}

}  // namespace

// Empties the lists but keeps their capacity, and leaves the clear_cells cache in place for later
// frames. Uniforms, sky_top and the light matrix are not reset either, so has_camera, sky and
// shadows tell whether these belong to the current frame.
void FrameLists::clear() {
  has_camera = false;
  sky = nullptr;
  shadows = false;
  opaque.clear();
  transparent.clear();
  casters.clear();
  particle_vertices.clear();
  particle_batches.clear();
  overlay_vertices.clear();
  overlay_batches.clear();
}

bool clip_overlay_quad(const OverlayQuad& quad, OverlayQuad& out) {
  out = quad;
  const Vec2 size = quad.max - quad.min;
  // Written as a negated test so that NaN sizes are refused along with empty and reversed quads.
  // It also keeps the division by size below away from zero.
  if (!(size.x > 0.0f && size.y > 0.0f)) return false;
  // A clip rectangle reversed on either axis means no clipping. One of zero width or height is
  // still a clip, and it leaves nothing of the quad.
  const bool clipped = quad.clip_min.x <= quad.clip_max.x && quad.clip_min.y <= quad.clip_max.y;
  if (!clipped) return true;
  out.min = glm::max(quad.min, quad.clip_min);
  out.max = glm::min(quad.max, quad.clip_max);
  if (!(out.min.x < out.max.x && out.min.y < out.max.y)) return false;
  // Texture coordinates follow the rectangle linearly, so a cut edge keeps
  // showing the texels that were under it.
  const Vec2 uv_per_pixel = (quad.uv_max - quad.uv_min) / size;
  // A quad from 0 to 100 with u from 0 to 1, clipped to 25 to 75, gets 0.01 per pixel and so u
  // from 0.25 to 0.75.
  out.uv_min = quad.uv_min + (out.min - quad.min) * uv_per_pixel;
  out.uv_max = quad.uv_min + (out.max - quad.min) * uv_per_pixel;
  return true;
}

// Divides the texture into a grid and marks the cells that can be left undrawn because neither
// they nor a margin around them hold a texel with any alpha.
ClearCells find_clear_cells(const TextureRef& texture) {
  ClearCells cells;
  cells.source = texture;
  cells.version = texture->version;
  const int w = texture->width, h = texture->height;
  const std::vector<std::uint8_t>& pixels = texture->painted();
  // Small textures, and those whose painted pixels do not match their size at four bytes a texel,
  // return before a grid is set.
  if (w < 32 || h < 32 || pixels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) return cells;
  // Cells are at least 8 texels wide and there are at most 16 a side: a width of 100 gives 12
  // columns, and 256 gives 16.
  cells.columns = std::min(16, w / 8);
  cells.rows = std::min(16, h / 8);
  // Texels with some alpha, summed over the rectangle from the origin, so
  // that any rectangle is counted in four look-ups.
  std::vector<int> sums(static_cast<std::size_t>(w + 1) * static_cast<std::size_t>(h + 1), 0);
  // The table has an extra row and column of zeros, so that entry (x, y) counts the texels left of
  // x and above y and the edges need no special case.
  auto at = [&](int x, int y) -> int& { return sums[static_cast<std::size_t>(y) * (w + 1) + x]; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool seen = pixels[(static_cast<std::size_t>(y) * w + x) * 4 + 3] != 0;
      at(x + 1, y + 1) = at(x, y + 1) + at(x + 1, y) - at(x, y) + (seen ? 1 : 0);
    }
  }
  // Linear filtering reads a texel's neighbours, and the mipmaps that a draw
  // at up to half size uses blend four texels a side: four texels of margin.
  constexpr int kMargin = 4;
  cells.clear.resize(static_cast<std::size_t>(cells.columns) * cells.rows);
  for (int cy = 0; cy < cells.rows; ++cy) {
    // The start rounds down and the end rounds up, so no texel falls between cells. With 100
    // texels in 12 rows, cell 1 covers 8 to 17, and 4 to 21 with the margin.
    const int y0 = std::max(0, cy * h / cells.rows - kMargin);
    const int y1 = std::min(h, ((cy + 1) * h + cells.rows - 1) / cells.rows + kMargin);
    for (int cx = 0; cx < cells.columns; ++cx) {
      const int x0 = std::max(0, cx * w / cells.columns - kMargin);
      const int x1 = std::min(w, ((cx + 1) * w + cells.columns - 1) / cells.columns + kMargin);
      const int seen = at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
      cells.clear[static_cast<std::size_t>(cy) * cells.columns + cx] = seen == 0;
    }
  }
  return cells;
}

// Appends the visible parts of the quad to out, which the caller empties. Neighbouring cells of a
// row that are not clear are joined into one part, so a row reading clear, seen, seen, clear, seen
// gives two parts.
void cut_clear_cells(const OverlayQuad& quad, const ClearCells& cells, std::vector<OverlayQuad>& out) {
  std::uint8_t rgba[4];
  to_bytes(quad.color, rgba);
  if (rgba[3] == 0) return;
  const Vec2 size = quad.max - quad.min;
  const Vec2 uv0 = quad.uv_min, uv1 = quad.uv_max;
  const Texture* t = quad.texture.get();
  // Cut only what is worth it and exactly reproducible: large quads that
  // show part of the texture once, the right way round, at no less than
  // half size (deeper mipmaps would sample past the margin).
  const bool cut = t && cells.columns > 0 && size.x * size.y >= 64.0f * 64.0f && uv0.x >= 0.0f && uv0.y >= 0.0f &&
                   uv1.x <= 1.0f && uv1.y <= 1.0f && uv1.x > uv0.x && uv1.y > uv0.y &&
                   (uv1.x - uv0.x) * static_cast<float>(t->width) <= 2.0f * size.x &&
                   (uv1.y - uv0.y) * static_cast<float>(t->height) <= 2.0f * size.y;
  // Anything that fails the test is passed on whole, so tiled and mirrored quads still draw. As
  // for scale, 256 texels over 128 pixels may be cut, but over 100 pixels they may not.
  if (!cut) {
    out.push_back(quad);
    return;
  }
  // Pixel position of a texture coordinate; the quad's own edges stay exact.
  auto px = [&](float u) { return u >= uv1.x ? quad.max.x : quad.min.x + (u - uv0.x) / (uv1.x - uv0.x) * size.x; };
  auto py = [&](float v) { return v >= uv1.y ? quad.max.y : quad.min.y + (v - uv0.y) / (uv1.y - uv0.y) * size.y; };
  const auto columns = static_cast<float>(cells.columns), rows = static_cast<float>(cells.rows);
  const int first_row = std::clamp(static_cast<int>(uv0.y * rows), 0, cells.rows - 1);
  // The ceiling less one leaves out a row that only begins at the edge: with 16 rows and a lower
  // edge of 0.5, the last row is 7. The clamp keeps indices in the grid despite rounding.
  const int last_row = std::clamp(static_cast<int>(std::ceil(uv1.y * rows)) - 1, first_row, cells.rows - 1);
  const int first_column = std::clamp(static_cast<int>(uv0.x * columns), 0, cells.columns - 1);
  const int last_column = std::clamp(static_cast<int>(std::ceil(uv1.x * columns)) - 1, first_column, cells.columns - 1);
  for (int cy = first_row; cy <= last_row; ++cy) {
    // A row's lower edge and the next row's upper edge come from the same division, so the parts
    // meet without a gap or overlap.
    const float v0 = std::max(uv0.y, static_cast<float>(cy) / rows);
    const float v1 = std::min(uv1.y, static_cast<float>(cy + 1) / rows);
    if (!(v1 > v0)) continue;
    // The header has no increment: the body moves cx past one clear cell or past a whole run of
    // seen ones, so every path advances.
    for (int cx = first_column; cx <= last_column;) {
      if (cells.clear[static_cast<std::size_t>(cy) * cells.columns + cx]) {
        ++cx;
        continue;
      }
      const int start = cx;
      while (cx <= last_column && !cells.clear[static_cast<std::size_t>(cy) * cells.columns + cx]) ++cx;
      const float u0 = std::max(uv0.x, static_cast<float>(start) / columns);
      const float u1 = std::min(uv1.x, static_cast<float>(cx) / columns);
      if (!(u1 > u0)) continue;
      OverlayQuad part = quad;
      part.uv_min = {u0, v0};
      part.uv_max = {u1, v1};
      part.min = {px(u0), py(v0)};
      part.max = {px(u1), py(v1)};
      // Rounding can shrink a sliver to nothing in pixels, and such a part is dropped.
      if (part.max.x > part.min.x && part.max.y > part.min.y) out.push_back(part);
    }
  }
}

// Builds the sun's orthographic matrix around a sphere that holds all eight corners. A sphere
// keeps its size as the camera turns, so the box does too. towards_sun must have unit length.
Mat4 fit_shadow_box(const Vec3 (&corners)[8], Vec3 towards_sun, float reach, int resolution) {
  Vec3 centre(0.0f);
  for (const Vec3& c : corners) centre += c;
  centre /= 8.0f;
  float radius = 0.0f;
  for (const Vec3& c : corners) radius = std::max(radius, glm::length(c - centre));
  // A radius that does not flicker with rounding keeps the texel size fixed.
  radius = std::ceil(radius * 4.0f) / 4.0f;
  // lookAt breaks down when up is parallel to the view direction, so a sun almost overhead or
  // straight below uses the z axis.
  const Vec3 up = std::abs(towards_sun.y) > 0.99f ? Vec3(0.0f, 0.0f, 1.0f) : Vec3(0.0f, 1.0f, 0.0f);
  // The eye backs off by reach beyond the sphere to take in casters between the sun and the view.
  // With radius 10 and reach 50 it stands 60 from the centre, and the far plane at 70 just touches
  // the sphere's far side.
  const Mat4 view = glm::lookAt(centre + towards_sun * (radius + reach), centre, up);
  Mat4 projection = glm::ortho(-radius, radius, -radius, radius, 0.0f, 2.0f * radius + reach);
  // Snap the world origin to a whole texel; every other point then keeps
  // its place within its texel from frame to frame.
  const Vec4 origin = projection * view * Vec4(0.0f, 0.0f, 0.0f, 1.0f);
  // Clip space from -1 to 1 spans the whole map, so one unit is half the resolution in texels.
  const float half_res = static_cast<float>(resolution) * 0.5f;
  const Vec2 texel(origin.x * half_res, origin.y * half_res);
  const Vec2 offset = (glm::round(texel) - texel) / half_res;
  // An orthographic projection leaves w at 1, so a change to the translation column moves every
  // point by the same amount, less than a texel.
  projection[3][0] += offset.x;
  projection[3][1] += offset.y;
  return projection * view;
}

void build_frame(Renderer& renderer, const std::vector<ParticleEmitter*>* emitters, glm::ivec2 viewport, double seconds,
                 const ShadowSettings& shadow, FrameLists& out) {
  out.clear();
  const Camera* camera = renderer.main_camera();
  out.clear_color = camera ? camera->clear_color : Vec4(0.0f, 0.0f, 0.0f, 1.0f);
  // Comes before the early return, so the overlay is drawn even without a camera.
  build_overlay(renderer.overlay(), out);
  if (!camera || viewport.x <= 0 || viewport.y <= 0) return;

  out.has_camera = true;
  const float aspect = static_cast<float>(viewport.x) / static_cast<float>(viewport.y);
  const Mat4 view = camera->view();
  const Mat4 view_projection = camera->projection(aspect) * view;
  const Object& eye_object = camera->object();
  const Vec3 eye = eye_object.position();
  const Quat eye_rotation = eye_object.rotation();
  const Vec3 forward = eye_rotation * Vec3(0.0f, 0.0f, 1.0f);

  FrameUniforms& u = out.uniforms;
  u.view_projection = view_projection;
  u.inverse_view_projection = glm::inverse(view_projection);
  u.camera = Vec4(eye, 1.0f);
  u.ambient = Vec4(renderer.ambient_light(), 0.0f);
  u.fog =
      renderer.fog_distance() > 0.0f ? Vec4(Vec3(renderer.fog_color()), 1.0f / renderer.fog_distance()) : Vec4(0.0f);
  // Time wraps every hour, because a float loses its fine steps as it grows. The zeros also switch
  // shadows off until the shadow block below sets them.
  u.params = Vec4(static_cast<float>(std::fmod(seconds, 3600.0)), 0.0f, 0.0f, 0.0f);

  const Light* sun = renderer.sun();
  Vec3 towards_sun(0.0f, 1.0f, 0.0f);
  if (sun) {
    // A light shines along its own +z axis, so the way to the sun is the reverse.
    towards_sun = -(sun->object().rotation() * Vec3(0.0f, 0.0f, 1.0f));
    u.sun_direction = Vec4(towards_sun, 0.0f);
    u.sun_color = Vec4(sun->color * sun->intensity, 0.0f);
  } else {
    u.sun_color = Vec4(0.0f);
  }

  if (const MaterialRef& sky = renderer.sky()) {
    out.sky = sky.get();
    // How high the sky reaches at the top of the screen sets the gradient's
    // scale, so the top colour is always seen at the top.
    const Vec4 top = u.inverse_view_projection * Vec4(0.0f, 1.0f, 1.0f, 1.0f);
    const Vec3 top_dir = glm::normalize(Vec3(top) / top.w - eye);
    // The floor keeps the scale positive when the camera looks down and the top of the screen is
    // below the horizon.
    out.sky_top = std::max(top_dir.y, 0.1f);
  }

  out.shadows = sun && sun->shadows && shadow.resolution > 0;
  if (out.shadows) {
    // The view is cut off at the shadow distance, so that the map's texels are not spread over the
    // whole far range.
    const Mat4 near_slice = glm::perspective(camera->fov_degrees * kDegToRad, aspect, camera->near_plane,
                                             std::min(camera->far_plane, shadow.distance));
    const Mat4 inverse = glm::inverse(near_slice * view);
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
      // The three low bits of i choose the corner: i = 5 gives x = 1, y = -1, z = 1, which is on
      // the far plane.
      const Vec4 ndc((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f, 1.0f);
      const Vec4 p = inverse * ndc;
      corners[i] = Vec3(p) / p.w;
    }
    out.light_view_projection = fit_shadow_box(corners, towards_sun, shadow.reach, shadow.resolution);
    // Maps clip coordinates from -1..1 to 0..1 for looking up the shadow map. glm takes columns,
    // so the last four numbers are the translation.
    const Mat4 bias(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f);
    u.shadow_matrix = bias * out.light_view_projection;
    // World size of one shadow texel: the box is as wide as the x scale says.
    const float texel_world =
        2.0f / (glm::length(Vec3(glm::row(out.light_view_projection, 0))) * static_cast<float>(shadow.resolution));
    u.params.y = 1.0f;
    u.params.z = 1.0f / static_cast<float>(shadow.resolution);
    // With a box radius of 10 and 1024 texels, a texel is 2 / (0.1 * 1024) = 0.0195 units wide and
    // 0.0293 is stored. min_caster_radius below divides by the same 1.5, so the two must change
    // together.
    u.params.w = texel_world * 1.5f;
  }

  const float min_caster_radius = u.params.w / 1.5f * shadow.min_caster_texels;
  const Frustum frustum(view_projection);
  // Without shadows the matrix is not this frame's, but then casts is false before this frustum is
  // asked.
  const Frustum light_frustum(out.light_view_projection);
  for (const MeshRenderer* r : renderer.mesh_renderers()) {
    if (!r->mesh || !r->material || r->mesh->indices.empty()) continue;
    MeshDraw d;
    d.renderer = r;
    d.model = r->object().local_to_world();
    Vec3 centre;
    float radius;
    world_sphere(*r->mesh, d.model, centre, radius);
    const bool seen = frustum.sees(centre, radius);
    // A caster smaller than a couple of shadow texels leaves no shadow
    // worth a draw call.
    const bool casts = out.shadows && r->cast_shadows && radius >= min_caster_radius &&
                       r->material->shading() != Shading::unlit && r->material->shading() != Shading::sky_gradient &&
                       light_frustum.sees(centre, radius);
    // A mesh outside the view is kept if it casts, since its shadow can still fall into the
    // picture.
    if (!seen && !casts) continue;
    // The inverse transpose keeps normals perpendicular to their surfaces under uneven scaling.
    d.normal_matrix = glm::inverseTranspose(glm::mat3(d.model));
    // A negative determinant means that the scale mirrors the mesh, which reverses the winding of
    // its triangles.
    d.mirrored = glm::determinant(glm::mat3(d.model)) < 0.0f;
    d.depth = glm::dot(centre - eye, forward);
    if (casts) out.casters.push_back(d);
    if (!seen) continue;
    if (r->material->color().a < 0.999f) {
      out.transparent.push_back(d);
    } else {
      out.opaque.push_back(d);
    }
  }
  // Blending needs the farthest first. Opaque draws keep the renderer's order.
  std::sort(out.transparent.begin(), out.transparent.end(),
            [](const MeshDraw& a, const MeshDraw& b) { return a.depth > b.depth; });

  if (emitters) {
    build_particles(*emitters, eye, forward, eye_rotation * Vec3(1.0f, 0.0f, 0.0f),
                    eye_rotation * Vec3(0.0f, 1.0f, 0.0f), frustum, out);
  }
}

}  // namespace engine::gl
