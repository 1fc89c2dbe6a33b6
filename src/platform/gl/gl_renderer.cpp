/*
 * Draws a prepared frame with OpenGL and keeps the GPU copies of the meshes, textures and
 * materials that the frame needs. render() has build_frame() fill lists_, then Gpu::submit() runs
 * the passes in a fixed order: shadow map, opaque meshes, sky, blended meshes, particles, overlay
 * and last the copy to the window. Gpu owns the GL names; its three caches fill at first use and
 * sweep() empties them of entries whose source has gone. create() must build programs, buffers and
 * shadow map before anything is drawn, and all of this, destruction included, needs the GL context
 * current.
 */
#include "platform/gl/gl_renderer.h"

#include "platform/gl/shaders.h"
#include "platform/log.h"
#include "platform/particles.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {
namespace {

using gl::ProgramKind;
using Clock = std::chrono::steady_clock;

// Uniform blocks and texture units are numbered apart, so both pairs may start at 0.
// build_programs() ties every program to these numbers once, and the passes then bind buffers and
// textures to the same numbers.
constexpr GLuint kFrameBlock = 0;
constexpr GLuint kMaterialBlock = 1;
constexpr GLint kTextureUnit = 0;
constexpr GLint kShadowUnit = 1;
constexpr int kSweepEveryFrames = 60;

// The steady clock does not jump when the system time is set, so a measured span cannot turn
// negative.
double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The material block of the shaders (std140).
struct MaterialUniforms {
  // With nothing but Vec4 members the C++ layout equals std140 without padding: offsets 0, 16 and
  // 32, 48 bytes in all. A float or Vec3 added here would need padding by hand.
  Vec4 color;
  Vec4 color2;
  Vec4 params;  // x: texture repeats per metre
};

// A linked program and the places of its uniforms. GL ignores a write to location -1, so a program
// that lacks one of these uniforms needs no special case when it is drawn with.
struct Program {
  GLuint id = 0;
  GLint model = -1;
  GLint normal_matrix = -1;
  GLint light_model = -1;
  GLint screen = -1;
  GLint top = -1;
  GLint gradient = -1;
};

// GPU copy of a mesh. The weak pointer lets sweep() see that the game has dropped the mesh without
// the cache keeping it alive. A non-zero vao marks the entry as handled, even when the mesh was
// refused and count stayed 0.
struct GpuMesh {
  std::weak_ptr<const Mesh> source;
  GLuint vao = 0;
  GLuint vbo = 0;
  GLuint ibo = 0;
  GLsizei count = 0;      // indices; 0 for a mesh that cannot be drawn
  std::size_t bytes = 0;  // in its buffers
};

// GPU copy of a texture. The version, repeat and smooth values are those of the last upload;
// texture() compares them with the source and uploads again when one differs.
struct GpuTexture {
  std::weak_ptr<Texture> source;
  GLuint name = 0;
  std::uint64_t version = 0;
  bool repeat = true;
  bool smooth = true;
  bool has_alpha = false;  // some texels are see-through: draw it cut out
  bool bad = false;        // its pixels do not match its size: drawn white
  std::size_t bytes = 0;   // on the GPU, mipmaps included
};

// GPU copy of a material's uniform values, current for as long as version matches the source's.
struct GpuMaterial {
  std::weak_ptr<Material> source;
  GLuint ubo = 0;
  std::uint64_t version = 0;
};

// One mesh draw with the GPU state it needs.
struct DrawItem {
  // The mesh pointer leads into mesh_cache, whose elements stay put when the map grows, and the
  // draw pointer into the list being drawn. Both hold for the length of one draw_meshes() call,
  // since sweep() may later erase the mesh.
  ProgramKind program;
  GLuint material;
  GLuint texture;
  const GpuMesh* mesh;
  const gl::MeshDraw* draw;
};

// One line for a log, from a driver's multi-line message.
std::string one_line(std::string text) {
  // The callers pass a buffer of 1024 zero bytes that the driver fills in part, so besides line
  // breaks the unused zeros at the end have to go.
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// The default particle picture: a white disc whose alpha is (1 - r²)², with r the distance from
// the centre. It is 1 in the middle, 0.75² = 0.5625 halfway out and 0 from the rim to the corners,
// with no visible edge. Colour stays white where alpha is 0, so filtering does not drag a dark
// fringe in.
TextureRef soft_dot_texture() {
  constexpr int kSize = 64;
  auto t = std::make_shared<Texture>("soft dot", kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // The half moves the sample to the texel's centre, which keeps the disc symmetric: x = 0
      // gives -0.984 and x = 63 gives +0.984.
      const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2.0f - 1.0f;
      const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2.0f - 1.0f;
      const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
      const float a = (1.0f - r * r) * (1.0f - r * r);
      t->set_pixel(x, y, Vec4(1.0f, 1.0f, 1.0f, a));
    }
  }
  // Clamped, so filtering at one border does not mix in texels from the opposite one.
  t->repeat = false;
  return t;
}

}  // namespace

// Without a default case, a compiler that checks switches can point out a pass added to the enum
// but not here. The count value is no pass and falls through to the question mark.
const char* render_pass_name(RenderPass pass) {
  switch (pass) {
    case RenderPass::shadow: return "shadow";
    case RenderPass::opaque: return "opaque";
    case RenderPass::sky: return "sky";
    case RenderPass::transparent: return "transparent";
    case RenderPass::particles: return "particles";
    case RenderPass::overlay: return "overlay";
    case RenderPass::present: return "present";
    case RenderPass::count: break;
  }
  return "?";
}

// Coordinates are not checked: x must be in [0, width) and y in [0, height), with row 0 at the
// top. In an image 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
glm::ivec4 FrameImage::at(int x, int y) const {
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// Everything that lives on the GPU, and the GL half of drawing a frame.
struct GlRenderer::Gpu {
  // Held by reference, so the log must outlive the renderer.
  Log& log;
  bool gles = false;
  bool software = false;
  std::array<Program, static_cast<std::size_t>(ProgramKind::count)> programs{};

  GLuint frame_ubo = 0;
  GLuint sky_ubo = 0;  // the sky's colours, written every frame
  GLuint empty_vao = 0;
  GLuint particle_vao = 0, particle_vbo = 0;
  GLuint overlay_vao = 0, overlay_vbo = 0;
  GLuint quad_ibo = 0;
  // How many quads the indices in quad_ibo cover; it only grows.
  std::uint32_t quad_capacity = 0;

  // The frame's own targets: multisampled colour and depth, and a plain
  // colour copy that the window and screenshots read. Without multisampling
  // and without read-backs after the fact, the frame is drawn in the
  // window's back buffer instead (`to_window`; every target is 0).
  int wanted_samples = 4;
  // The sample count in use, after clamping to the driver's limit or falling back to 1;
  // wanted_samples keeps the request, and each rebuild of the targets starts from that again.
  int samples = 1;
  // Forces targets of our own even without multisampling, so that a frame can still be read after
  // the window has shown it.
  bool keep_frames = false;
  bool to_window = false;
  glm::ivec2 target_size{0, 0};
  GLuint scene_fbo = 0, scene_color = 0, scene_depth = 0;
  GLuint resolve_fbo = 0, resolve_color = 0;
  bool frame_drawn = false;  // the targets hold a whole frame
  bool resolved = false;     // the plain copy holds the last frame
  enum class Tri { unknown, yes, no };
  // Whether a multisampled frame can be blitted straight into the window. The first attempt
  // decides, and the answer is kept for good, through resizes too.
  Tri direct_blit = Tri::unknown;

  // Size of the map that exists now, 0 until one has been made. The size asked for is kept in
  // GlRenderer::shadows_.
  int shadow_resolution = 0;
  GLuint shadow_fbo = 0, shadow_map = 0;

  // Meshes and textures are found by id, materials by address. An address can come back for a
  // different object, which is why material() also compares the owner.
  std::unordered_map<std::uint64_t, GpuMesh> mesh_cache;
  std::unordered_map<std::uint64_t, GpuTexture> texture_cache;
  std::unordered_map<const Material*, GpuMaterial> material_cache;
  std::vector<DrawItem> draw_items;  // scratch for sorting a pass
  // These two are drawn in place of a missing texture, white for meshes, sky and overlay, the dot
  // for particles. The strong references held here keep sweep() from ever freeing their GPU
  // copies.
  TextureRef white = textures::solid("white", Vec4(1.0f), 1);
  TextureRef dot = soft_dot_texture();
  int frames_since_sweep = 0;
  int errors_logged = 0;

  // Points at the owner's figures. It must be set before the first draw or upload, because the
  // counting functions write through it unchecked; warm_up() swaps in a throwaway for its own
  // draws.
  RenderStats* stats = nullptr;
  // Per-pass figures: the pass being drawn, and its occlusion query when
  // pixels are counted.
  RenderPass pass = RenderPass::shadow;
  bool count_pixels = false;
  // One query per pass, all generated together, so a non-zero first name means that every one
  // exists.
  std::array<GLuint, static_cast<std::size_t>(RenderPass::count)> pixel_queries{};
  // Passes that began a query this frame; only these have a result to collect.
  std::array<bool, static_cast<std::size_t>(RenderPass::count)> queried{};

  explicit Gpu(Log& l) : log(l) {}
  ~Gpu();

  bool build_programs();
  GLuint compile(GLenum stage, ProgramKind kind);
  Program& program(ProgramKind k) { return programs[static_cast<std::size_t>(k)]; }
  void create_buffers();
  bool ensure_targets(glm::ivec2 size);
  bool window_has_depth();
  void free_targets();
  bool ensure_shadow_map(int resolution);
  void ensure_quad_indices(std::uint32_t quads);

  const GpuMesh& mesh(const MeshRef& mesh);
  const GpuTexture& texture(const TextureRef* ref);
  GLuint material(const MaterialRef& material);
  void sweep();

  void submit(const gl::FrameLists& lists, glm::ivec2 size);
  void shadow_pass(const gl::FrameLists& lists);
  void draw_sky(const gl::FrameLists& lists);
  void draw_meshes(const std::vector<gl::MeshDraw>& draws, bool sort_by_state);
  void draw_quads(GLuint vao, GLuint vbo, const void* vertices, std::size_t bytes,
                  const std::vector<gl::QuadBatch>& batches, const TextureRef& fallback);
  void resolve();
  void present_to_window(glm::ivec2 size);
  FrameImage read_pixels();
  void check_errors(const char* where);
  void begin_pass(RenderPass p);
  void end_pass();
  void count_draw(std::size_t triangles);
  void count_upload();
  void collect_pixel_counts();
  void warm_up();
};

// Works after a failed start as well: GL ignores the name 0 when deleting, so objects that were
// never made need no test.
GlRenderer::Gpu::~Gpu() {
  for (auto& [id, m] : mesh_cache) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [id, t] : texture_cache) glDeleteTextures(1, &t.name);
  for (auto& [id, m] : material_cache) glDeleteBuffers(1, &m.ubo);
  for (Program& p : programs) glDeleteProgram(p.id);
  free_targets();
  glDeleteFramebuffers(1, &shadow_fbo);
  glDeleteTextures(1, &shadow_map);
  const GLuint buffers[] = {frame_ubo, sky_ubo, particle_vbo, overlay_vbo, quad_ibo};
  glDeleteBuffers(5, buffers);
  const GLuint arrays[] = {empty_vao, particle_vao, overlay_vao};
  glDeleteVertexArrays(3, arrays);
  // Queries exist only if a pass was ever begun with pixel counting on.
  if (pixel_queries[0]) glDeleteQueries(static_cast<GLsizei>(pixel_queries.size()), pixel_queries.data());
}

PassStats& pass_of(RenderStats& s, RenderPass p) { return s.passes[static_cast<std::size_t>(p)]; }

// Makes p the pass that draws and uploads are booked to, counted pixels or not. GL allows one
// running query of this kind at a time, so passes cannot nest and every begin_pass() needs its
// end_pass() before the next.
void GlRenderer::Gpu::begin_pass(RenderPass p) {
  pass = p;
  if (!count_pixels) return;
  if (!pixel_queries[0]) glGenQueries(static_cast<GLsizei>(pixel_queries.size()), pixel_queries.data());
  glBeginQuery(GL_SAMPLES_PASSED, pixel_queries[static_cast<std::size_t>(p)]);
  queried[static_cast<std::size_t>(p)] = true;
}

void GlRenderer::Gpu::end_pass() {
  if (count_pixels) glEndQuery(GL_SAMPLES_PASSED);
}

// Adds one draw call to the frame's totals and to the current pass, so the totals are the sum over
// the passes.
void GlRenderer::Gpu::count_draw(std::size_t triangles) {
  ++stats->draw_calls;
  stats->triangles += triangles;
  PassStats& s = pass_of(*stats, pass);
  ++s.draw_calls;
  s.triangles += triangles;
}

// An upload is booked to the pass that first needed the data: a new mesh that casts a shadow
// counts under the shadow pass, not under the opaque one.
void GlRenderer::Gpu::count_upload() {
  ++stats->uploads;
  ++pass_of(*stats, pass).uploads;
}

// Asking for the result waits until the GPU has finished the query, so submit() calls this after
// the frame has been handed to the window. Passes that did not run are skipped and keep the value
// render() gave them.
void GlRenderer::Gpu::collect_pixel_counts() {
  for (std::size_t i = 0; i < queried.size(); ++i) {
    if (!queried[i]) continue;
    queried[i] = false;
    GLuint64 samples = 0;
    glGetQueryObjectui64v(pixel_queries[i], GL_QUERY_RESULT, &samples);
    stats->passes[i].pixels = static_cast<std::int64_t>(samples);
  }
}

// Compiles one stage of one program and returns its name, or 0 after logging the driver's message
// and deleting the shader.
GLuint GlRenderer::Gpu::compile(GLenum stage, ProgramKind kind) {
  const std::string source = gl::shader_source(kind, stage == GL_FRAGMENT_SHADER, gles);
  const GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  // A longer message is cut at this size, which is enough for the first errors.
  std::string info(1024, '\0');
  glGetShaderInfoLog(shader, static_cast<GLsizei>(info.size()), nullptr, info.data());
  log.error("the {} {} shader does not build: {}", gl::program_name(kind),
            stage == GL_FRAGMENT_SHADER ? "fragment" : "vertex", one_line(info));
  glDeleteShader(shader);
  return 0;
}

// Compiles, links and wires up every program, stopping at the first failure. What was built until
// then stays in programs, where the destructor finds and deletes it.
bool GlRenderer::Gpu::build_programs() {
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const auto kind = static_cast<ProgramKind>(i);
    const GLuint vs = compile(GL_VERTEX_SHADER, kind);
    const GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, kind) : 0;
    if (!vs || !fs) {
      // Here fs is 0 in either case, so only the vertex shader can be left over; if that one
      // failed too, deleting 0 does nothing.
      glDeleteShader(vs);
      return false;
    }
    Program& p = programs[i];
    p.id = glCreateProgram();
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    glLinkProgram(p.id);
    // A shader attached to a program is only marked for deletion and goes when the program does,
    // so nobody has to remember these names.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
      std::string info(1024, '\0');
      glGetProgramInfoLog(p.id, static_cast<GLsizei>(info.size()), nullptr, info.data());
      log.error("the {} shaders do not link: {}", gl::program_name(kind), one_line(info));
      return false;
    }
    // glUniform1i writes to the program in use, hence the bind before the sampler units are set.
    // They are part of the program's state and need no setting again when drawing.
    glUseProgram(p.id);
    if (const GLint t = glGetUniformLocation(p.id, "u_texture"); t >= 0) glUniform1i(t, kTextureUnit);
    if (const GLint s = glGetUniformLocation(p.id, "u_shadow_map"); s >= 0) glUniform1i(s, kShadowUnit);
    if (const GLuint b = glGetUniformBlockIndex(p.id, "Frame"); b != GL_INVALID_INDEX)
      glUniformBlockBinding(p.id, b, kFrameBlock);
    if (const GLuint b = glGetUniformBlockIndex(p.id, "Material"); b != GL_INVALID_INDEX)
      glUniformBlockBinding(p.id, b, kMaterialBlock);
    // Looked up once here, as asking the driver by name for every draw would be slow.
    p.model = glGetUniformLocation(p.id, "u_model");
    p.normal_matrix = glGetUniformLocation(p.id, "u_normal_matrix");
    p.light_model = glGetUniformLocation(p.id, "u_light_model");
    p.screen = glGetUniformLocation(p.id, "u_screen");
    p.top = glGetUniformLocation(p.id, "u_top");
    p.gradient = glGetUniformLocation(p.id, "u_gradient");
  }
  glUseProgram(0);
  return true;
}

// Makes the buffers and vertex arrays that live as long as the renderer. The two uniform buffers
// get their full size now, because later writes use glBufferSubData, which cannot enlarge a
// buffer.
void GlRenderer::Gpu::create_buffers() {
  glGenBuffers(1, &frame_ubo);
  glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(gl::FrameUniforms), nullptr, GL_DYNAMIC_DRAW);
  glGenBuffers(1, &sky_ubo);
  glBindBuffer(GL_UNIFORM_BUFFER, sky_ubo);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(MaterialUniforms), nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);

  // The sky triangle is drawn without vertex attributes, but a core profile still refuses to draw
  // with no vertex array bound.
  glGenVertexArrays(1, &empty_vao);
  glGenBuffers(1, &quad_ibo);

  // Particles and the overlay stream their quads every frame.
  glGenVertexArrays(1, &particle_vao);
  glGenBuffers(1, &particle_vbo);
  // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at that moment, so array and
  // buffer are bound first. The record is by name: draw_quads() can give the buffer new storage
  // every frame without describing the attributes again.
  glBindVertexArray(particle_vao);
  glBindBuffer(GL_ARRAY_BUFFER, particle_vbo);
  constexpr auto kParticleStride = static_cast<GLsizei>(sizeof(gl::ParticleVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kParticleStride,
                        reinterpret_cast<const void*>(offsetof(gl::ParticleVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kParticleStride,
                        reinterpret_cast<const void*>(offsetof(gl::ParticleVertex, uv)));
  glEnableVertexAttribArray(2);
  // GL_TRUE maps the bytes to 0..1, so the shader receives 255 as 1.0 and 128 as about 0.502.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, kParticleStride,
                        reinterpret_cast<const void*>(offsetof(gl::ParticleVertex, color)));
  // The element buffer binding is stored in the vertex array, so it has to be made while that
  // array is bound. Both quad arrays share quad_ibo and see its new contents when it grows.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quad_ibo);

  glGenVertexArrays(1, &overlay_vao);
  glGenBuffers(1, &overlay_vbo);
  glBindVertexArray(overlay_vao);
  glBindBuffer(GL_ARRAY_BUFFER, overlay_vbo);
  constexpr auto kOverlayStride = static_cast<GLsizei>(sizeof(gl::OverlayVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kOverlayStride,
                        reinterpret_cast<const void*>(offsetof(gl::OverlayVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kOverlayStride,
                        reinterpret_cast<const void*>(offsetof(gl::OverlayVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, kOverlayStride,
                        reinterpret_cast<const void*>(offsetof(gl::OverlayVertex, color)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quad_ibo);
  glBindVertexArray(0);
  // Room for 1024 quads to start with: 6144 indices, 24 KiB. It also gives quad_ibo its first
  // contents.
  ensure_quad_indices(1024);
}

// Makes quad_ibo cover at least this many quads. The indices follow the same pattern whatever the
// quads show, so they are rewritten only on growth, which at least doubles the size: from 1024, a
// need of 1500 gives 2048 and a need of 5000 gives 5000. Leaves no vertex array bound.
void GlRenderer::Gpu::ensure_quad_indices(std::uint32_t quads) {
  if (quads <= quad_capacity) return;
  quad_capacity = std::max(quads, quad_capacity * 2);
  std::vector<std::uint32_t> indices;
  indices.reserve(static_cast<std::size_t>(quad_capacity) * 6);
  for (std::uint32_t q = 0; q < quad_capacity; ++q) {
    const std::uint32_t v = q * 4;
    // Two triangles sharing the diagonal from corner 0 to corner 2, so a quad's four vertices must
    // go round its outline in order. Quad 2 becomes 8, 9, 10 and 8, 10, 11.
    indices.insert(indices.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
  }
  // The element buffer belongs to the vertex arrays that use it; with none
  // bound the upload goes to the buffer alone.
  glBindVertexArray(0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quad_ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Besides deleting, this forgets the size, so the next ensure_targets() builds anew, and the drawn
// frame, so read_pixels() returns an empty image until another has been drawn.
void GlRenderer::Gpu::free_targets() {
  const GLuint fbos[] = {scene_fbo, resolve_fbo};
  glDeleteFramebuffers(2, fbos);
  const GLuint rbos[] = {scene_color, scene_depth, resolve_color};
  glDeleteRenderbuffers(3, rbos);
  scene_fbo = resolve_fbo = scene_color = scene_depth = resolve_color = 0;
  target_size = {0, 0};
  frame_drawn = false;
  resolved = false;
  to_window = false;
}

// Tells whether the window's own depth buffer has at least the 24 bits that the renderer's own
// depth target asks for. Leaves the window's framebuffer bound.
bool GlRenderer::Gpu::window_has_depth() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint bits = 0;
  // For the window the attachment is called GL_DEPTH, not GL_DEPTH_ATTACHMENT. If the query fails,
  // bits stays 0 and the answer is no.
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
  // A window without depth answers with an error on some drivers.
  while (glGetError() != GL_NO_ERROR) {}
  return bits >= 24;
}

// Makes sure there is something of this size to draw into, and costs nothing while the size stays
// the same. After a failure target_size is back at zero, so the next frame tries again.
bool GlRenderer::Gpu::ensure_targets(glm::ivec2 size) {
  if (size == target_size && (scene_fbo || to_window)) return true;
  free_targets();
  // Builds the targets with the given sample count and reports whether GL accepts them. On failure
  // the names stay in the members, and the caller has to clear them with free_targets().
  auto make = [&](int count) {
    glGenRenderbuffers(1, &scene_color);
    glBindRenderbuffer(GL_RENDERBUFFER, scene_color);
    // GL takes 0 samples as plain storage, so a count of 1 asks for no multisampling at all.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, count > 1 ? count : 0, GL_RGBA8, size.x, size.y);
    glGenRenderbuffers(1, &scene_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, scene_depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, count > 1 ? count : 0, GL_DEPTH_COMPONENT24, size.x, size.y);
    glGenFramebuffers(1, &scene_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scene_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scene_depth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Multisampled storage cannot be read back directly. The plain colour buffer made here is what
    // resolve() averages the samples into; it needs no depth.
    if (ok && count > 1) {
      glGenRenderbuffers(1, &resolve_color);
      glBindRenderbuffer(GL_RENDERBUFFER, resolve_color);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
      glGenFramebuffers(1, &resolve_fbo);
      glBindFramebuffer(GL_FRAMEBUFFER, resolve_fbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolve_color);
      ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
  };
  GLint max_samples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
  // A wish for 8 on a driver that offers 4 gives 4, and a wish for 0 gives 1. The inner max keeps
  // the upper bound from falling below the lower, which std::clamp does not allow.
  samples = std::clamp(wanted_samples, 1, std::max(1, static_cast<int>(max_samples)));
  if (samples == 1 && !keep_frames && window_has_depth()) {
    // A copy of the whole frame costs a software rasteriser as much as a
    // full-screen layer: the frame goes straight into the window.
    to_window = true;
    // scene_fbo stays 0, which is GL's name for the window's framebuffer, so submit() binds the
    // right target without asking which mode is on.
    target_size = size;
    return true;
  }
  if (!make(samples)) {
    // The half-built set goes first, since make() would overwrite its names and leak them.
    free_targets();
    if (samples > 1) {
      log.warning("no {}x multisampling at {}x{}: drawing without", samples, size.x, size.y);
      samples = 1;
      if (!make(1)) {
        free_targets();
        log.error("cannot make a {}x{} framebuffer: nothing is drawn", size.x, size.y);
        return false;
      }
    } else {
      log.error("cannot make a {}x{} framebuffer: nothing is drawn", size.x, size.y);
      return false;
    }
  }
  target_size = size;
  return true;
}

// Makes the depth texture that the shadow pass draws into and the lit shaders compare against, or
// keeps the one of the right size. On failure both names are 0, and submit() then skips the shadow
// pass.
bool GlRenderer::Gpu::ensure_shadow_map(int resolution) {
  if (shadow_map && resolution == shadow_resolution) return true;
  glDeleteFramebuffers(1, &shadow_fbo);
  glDeleteTextures(1, &shadow_map);
  glGenTextures(1, &shadow_map);
  glBindTexture(GL_TEXTURE_2D, shadow_map);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution, resolution, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  // As the comparison mode is on, a linear filter blends the outcomes of neighbouring depth tests
  // instead of the depths, which softens the shadow's edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadow_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_map, 0);
  const GLenum none = GL_NONE;
  // There is no colour attachment, and desktop GL may call the framebuffer incomplete as long as a
  // draw or read buffer still names one.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    log.error("cannot make a {0}x{0} shadow map: drawing without shadows", resolution);
    glDeleteFramebuffers(1, &shadow_fbo);
    glDeleteTextures(1, &shadow_map);
    shadow_fbo = shadow_map = 0;
    return false;
  }
  shadow_resolution = resolution;
  return true;
}

// Returns the GPU copy of a mesh, uploading it at first use. There is no version check, so changes
// made to a mesh after its first draw are not picked up. The reference stays good until sweep()
// drops the entry; callers must test count before drawing.
const GpuMesh& GlRenderer::Gpu::mesh(const MeshRef& source) {
  GpuMesh& m = mesh_cache[source->id];
  if (m.vao) return m;
  m.source = source;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  const auto vertex_count = static_cast<std::uint32_t>(source->vertices.size());
  // An index past the last vertex would have the GPU read outside the buffer, so the whole mesh is
  // refused. An empty index list passes and ends with count 0, which the passes skip.
  const bool valid = source->indices.size() % 3 == 0 && std::all_of(source->indices.begin(), source->indices.end(),
                                                                    [&](std::uint32_t i) { return i < vertex_count; });
  if (!valid) {
    log.error("mesh \"{}\" has indices past its {} vertices: not drawn", source->name, vertex_count);
    return m;
  }
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(source->vertices.size() * sizeof(Vertex)),
               source->vertices.data(), GL_STATIC_DRAW);
  constexpr auto kStride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(offsetof(Vertex, uv)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(source->indices.size() * sizeof(std::uint32_t)),
               source->indices.data(), GL_STATIC_DRAW);
  // Unbound so that a later element buffer binding cannot slip into this mesh's vertex array.
  glBindVertexArray(0);
  m.count = static_cast<GLsizei>(source->indices.size());
  m.bytes = source->vertices.size() * sizeof(Vertex) + source->indices.size() * sizeof(std::uint32_t);
  count_upload();
  return m;
}

// Returns the GPU copy of a texture, white for a null or empty handle, and uploads when the
// pixels' version or the sampling settings have changed. A texture whose pixels do not fit its
// size becomes one white texel and is not tried again until its version or settings change.
const GpuTexture& GlRenderer::Gpu::texture(const TextureRef* ref) {
  const TextureRef& source = (ref && *ref) ? *ref : white;
  GpuTexture& t = texture_cache[source->id];
  if (t.name && t.version == source->version && t.repeat == source->repeat && t.smooth == source->smooth) return t;
  if (!t.name) glGenTextures(1, &t.name);
  t.source = source;
  t.version = source->version;
  t.repeat = source->repeat;
  t.smooth = source->smooth;
  glBindTexture(GL_TEXTURE_2D, t.name);
  const std::vector<std::uint8_t>& pixels = source->painted();
  const std::size_t expected =
      static_cast<std::size_t>(std::max(0, source->width)) * static_cast<std::size_t>(std::max(0, source->height)) * 4;
  // Checked before the upload, because GL would read width * height * 4 bytes however many the
  // vector holds.
  t.bad = source->width <= 0 || source->height <= 0 || pixels.size() != expected;
  if (t.bad) {
    log.error("texture \"{}\" holds {} bytes for {}x{} pixels: drawn white", source->name, pixels.size(), source->width,
              source->height);
    const std::uint8_t white_pixel[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white_pixel);
    t.has_alpha = false;
  } else {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, source->width, source->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    t.has_alpha = false;
    // Looks at the alpha bytes only and stops at the first one below 250. The small margin under
    // 255 keeps nearly opaque art out of the cut-out programs.
    for (std::size_t i = 3; i < pixels.size(); i += 4) {
      if (pixels[i] < 250) {
        t.has_alpha = true;
        break;
      }
    }
  }
  // Unfiltered textures use a single level, and so does the white texel of a bad one.
  const bool mipmaps = t.smooth && !t.bad;
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  t.bytes = t.bad ? 4 : expected;
  // Each mipmap level has a quarter of the texels of the one before, and 1/4 + 1/16 + ... comes to
  // a third: 64x64 counts 16384 + 5461 bytes.
  if (mipmaps) t.bytes += t.bytes / 3;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.smooth ? GL_LINEAR : GL_NEAREST);
  const GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  count_upload();
  return t;
}

// Returns the uniform buffer with this material's values, rewriting it when the material's version
// has moved on or the entry belonged to a material that is gone.
GLuint GlRenderer::Gpu::material(const MaterialRef& source) {
  GpuMaterial& m = material_cache[source.get()];
  // A material freed and another made at the same address is a new one.
  if (m.ubo && m.source.lock() == source && m.version == source->version()) return m.ubo;
  if (!m.ubo) glGenBuffers(1, &m.ubo);
  m.source = source;
  m.version = source->version();
  // Only x of params carries a value; the rest pads the block to whole vectors.
  const MaterialUniforms u{source->color(), source->color2(), Vec4(source->texture_scale(), 0.0f, 0.0f, 0.0f)};
  glBindBuffer(GL_UNIFORM_BUFFER, m.ubo);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(u), &u, GL_DYNAMIC_DRAW);
  count_upload();
  return m.ubo;
}

// Must not run while a reference from mesh() or texture(), or a DrawItem, is still in use, because
// erasing an entry ends it. submit() therefore calls it after the last pass, and warm_up() at its
// very end.
void GlRenderer::Gpu::sweep() {
  // GPU copies of meshes, textures and materials that nothing refers to any
  // more are freed; the game made them and has let them go.
  for (auto it = mesh_cache.begin(); it != mesh_cache.end();) {
    GpuMesh& m = it->second;
    if (!m.source.expired()) {
      ++it;
      continue;
    }
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    it = mesh_cache.erase(it);
  }
  for (auto it = texture_cache.begin(); it != texture_cache.end();) {
    if (!it->second.source.expired()) {
      ++it;
      continue;
    }
    glDeleteTextures(1, &it->second.name);
    it = texture_cache.erase(it);
  }
  for (auto it = material_cache.begin(); it != material_cache.end();) {
    if (!it->second.source.expired()) {
      ++it;
      continue;
    }
    glDeleteBuffers(1, &it->second.ubo);
    it = material_cache.erase(it);
  }
}

// Draws the depth of every caster as seen from the sun into the shadow map. It leaves its own
// framebuffer, viewport and culling state behind, which submit() sets again for the scene.
void GlRenderer::Gpu::shadow_pass(const gl::FrameLists& lists) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
  glViewport(0, 0, shadow_resolution, shadow_resolution);
  // glClear obeys the depth mask, so with writing off the old depths would stay.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Thin and open meshes cast from either side.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth away from the light, more so on surfaces at a steep angle to it, so
  // that a lit surface does not shadow itself through rounding.
  glPolygonOffset(1.5f, 2.0f);
  const Program& p = program(ProgramKind::depth);
  glUseProgram(p.id);
  for (const gl::MeshDraw& d : lists.casters) {
    // mesh() may upload and leave no vertex array bound, so it comes before the bind below.
    const GpuMesh& m = mesh(d.renderer->mesh);
    if (!m.count) continue;
    // Multiplied once here, so the shader has a single matrix to apply to each vertex.
    const Mat4 light_model = lists.light_view_projection * d.model;
    glUniformMatrix4fv(p.light_model, 1, GL_FALSE, &light_model[0][0]);
    glBindVertexArray(m.vao);
    glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
    count_draw(static_cast<std::size_t>(m.count / 3));
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  // Counts the casters handed over, including those skipped above for having nothing to draw.
  stats->shadow_casters = static_cast<int>(lists.casters.size());
}

void GlRenderer::Gpu::draw_sky(const gl::FrameLists& lists) {
  const Material& sky = *lists.sky;
  const bool gradient = sky.shading() == Shading::sky_gradient;
  // A sky that is no gradient gets the same colour twice, so mixing the two gives that colour
  // everywhere.
  const MaterialUniforms u{sky.color(), gradient ? sky.color2() : sky.color(), Vec4(0.0f)};
  glBindBuffer(GL_UNIFORM_BUFFER, sky_ubo);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(u), &u);
  glBindBufferBase(GL_UNIFORM_BUFFER, kMaterialBlock, sky_ubo);
  const Program& p = program(ProgramKind::sky);
  glUseProgram(p.id);
  glUniform1f(p.top, lists.sky_top);
  glUniform1f(p.gradient, gradient ? 1.0f : 0.0f);
  glActiveTexture(GL_TEXTURE0 + kTextureUnit);
  glBindTexture(GL_TEXTURE_2D, texture(&sky.main_texture()).name);
  glEnable(GL_DEPTH_TEST);
  // Depth was cleared to 1. A triangle lying exactly at depth 1 would fail GL_LESS everywhere;
  // with GL_LEQUAL it passes where no mesh was drawn and fails where one was.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glBindVertexArray(empty_vao);
  // Three vertices without any buffer: one triangle can cover the whole screen, with no diagonal
  // seam.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  count_draw(1);
}

// First turns the draws into items, uploading whatever is new, then sorts if asked, then draws.
// The sort_by_state flag also means opaque: only then may a see-through texture choose a cut-out
// program. Blend, depth and culling state are the caller's to set.
void GlRenderer::Gpu::draw_meshes(const std::vector<gl::MeshDraw>& draws, bool sort_by_state) {
  std::vector<DrawItem>& items = draw_items;
  items.clear();
  for (const gl::MeshDraw& d : draws) {
    const MeshRenderer& r = *d.renderer;
    const GpuMesh& m = mesh(r.mesh);
    if (!m.count) continue;
    const GpuTexture& t = texture(&r.material->main_texture());
    // Mesh textures with see-through texels throw those away in the opaque pass, since depth
    // written for an invisible texel would hide what lies behind it.
    const bool cutout = t.has_alpha && sort_by_state;  // blended draws need no cut
    ProgramKind kind = ProgramKind::lit;
    switch (r.material->shading()) {
      // Water has one program whatever its texture's alpha, and a mesh that wears a sky gradient
      // is drawn as plain unlit.
      case Shading::lit: kind = cutout ? ProgramKind::lit_cutout : ProgramKind::lit; break;
      case Shading::water: kind = ProgramKind::water; break;
      case Shading::unlit:
      case Shading::sky_gradient: kind = cutout ? ProgramKind::unlit_cutout : ProgramKind::unlit; break;
    }
    items.push_back(DrawItem{kind, material(r.material), t.name, &m, &d});
  }
  // Opaque draws go by program, and within one nearest first, so the depth
  // test turns away what they hide before it is shaded (on a software
  // rasteriser shading is the frame's cost; a third of it went to pixels
  // drawn over later); then by material and texture. Blended ones keep
  // their back-to-front order.
  if (sort_by_state) {
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
      // The remaining keys decide only between equal depths. They make the comparison a consistent
      // order and bring identical state together, as for copies at the same distance.
      if (a.program != b.program) return a.program < b.program;
      if (a.draw->depth != b.draw->depth) return a.draw->depth < b.draw->depth;
      if (a.material != b.material) return a.material < b.material;
      if (a.texture != b.texture) return a.texture < b.texture;
      return a.mesh < b.mesh;
    });
  }
  // What was bound before is not known, as the sky and the quads bind their own things. Starting
  // from null and 0, which no real object has, makes the first item bind everything; later ones
  // bind only what differs.
  const Program* bound = nullptr;
  bool mirrored = false;
  GLuint bound_material = 0;
  GLuint bound_texture = 0;
  GLuint bound_vao = 0;
  glActiveTexture(GL_TEXTURE0 + kTextureUnit);
  for (const DrawItem& it : items) {
    const Program& p = program(it.program);
    if (&p != bound) {
      glUseProgram(p.id);
      bound = &p;
    }
    if (it.material != bound_material) {
      glBindBufferBase(GL_UNIFORM_BUFFER, kMaterialBlock, it.material);
      bound_material = it.material;
    }
    if (it.texture != bound_texture) {
      glBindTexture(GL_TEXTURE_2D, it.texture);
      bound_texture = it.texture;
    }
    if (it.mesh->vao != bound_vao) {
      glBindVertexArray(it.mesh->vao);
      bound_vao = it.mesh->vao;
    }
    if (it.draw->mirrored != mirrored) {
      // The camera's mirror makes front faces clockwise; a mirrored object
      // mirrors them back.
      mirrored = it.draw->mirrored;
      glFrontFace(mirrored ? GL_CCW : GL_CW);
    }
    glUniformMatrix4fv(p.model, 1, GL_FALSE, &it.draw->model[0][0]);
    glUniformMatrix3fv(p.normal_matrix, 1, GL_FALSE, &it.draw->normal_matrix[0][0]);
    glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
    count_draw(static_cast<std::size_t>(it.mesh->count / 3));
  }
  // Later passes count on the usual winding, and the last item may have been a mirrored one.
  glFrontFace(GL_CW);
}

// Uploads the quads and draws each batch with its texture or the fallback. The caller binds the
// program and sets blend and depth state; vertices must hold four corners for every quad the
// batches refer to.
void GlRenderer::Gpu::draw_quads(GLuint vao, GLuint vbo, const void* vertices, std::size_t bytes,
                                 const std::vector<gl::QuadBatch>& batches, const TextureRef& fallback) {
  if (batches.empty()) return;
  const gl::QuadBatch& last = batches.back();
  // Relies on the batches being in ascending order, so the last one ends where the quads end:
  // first 40 and count 8 need 48. It has to come before the bind below, because growing leaves no
  // vertex array bound.
  ensure_quad_indices(last.first + last.count);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  // A fresh store each frame, so the driver need not wait for last frame's draws.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices);
  glActiveTexture(GL_TEXTURE0 + kTextureUnit);
  for (const gl::QuadBatch& b : batches) {
    const TextureRef* t = (b.texture && *b.texture) ? b.texture : &fallback;
    glBindTexture(GL_TEXTURE_2D, texture(t).name);
    // The offset is in bytes: a batch starting at quad 3 begins at 3 * 6 * 4 = 72. The indices
    // count from the start of the vertex buffer, so no base vertex is needed.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(b.first) * 6 * sizeof(std::uint32_t)));
    count_draw(static_cast<std::size_t>(b.count) * 2);
  }
  glBindVertexArray(0);
}

// Averages the multisampled frame into the plain copy, at most once per frame. Without
// multisampling scene_fbo can be read as it is, so there is nothing to do.
void GlRenderer::Gpu::resolve() {
  if (samples <= 1 || resolved) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_fbo);
  glBlitFramebuffer(0, 0, target_size.x, target_size.y, 0, 0, target_size.x, target_size.y, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  resolved = true;
}

// Brings the finished frame to the window by the shortest way open: none, one blit, or a resolve
// and a blit. Swapping the buffers is not done here.
void GlRenderer::Gpu::present_to_window(glm::ivec2 size) {
  // The plain copy still holds the previous frame. Unless this is cleared first, resolve() would
  // take that one for current.
  resolved = false;
  frame_drawn = true;
  if (to_window) {
    // Drawn there already: no copy.
    if (count_pixels) pass_of(*stats, RenderPass::present).pixels = 0;
    return;
  }
  // A copy writes every pixel of the window.
  ++pass_of(*stats, RenderPass::present).draw_calls;
  if (count_pixels) pass_of(*stats, RenderPass::present).pixels = static_cast<std::int64_t>(size.x) * size.y;
  // Where the window's pixels match ours, the multisampled frame resolves
  // straight into the window; elsewhere (GL wants identical formats) it
  // goes through the plain copy first.
  if (samples > 1 && direct_blit != Tri::no) {
    // Empties GL's error queue, so that the glGetError() below can only be answering for this
    // blit.
    check_errors("drawing a frame");
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Tested on the first blit only. If the driver refuses, control falls through to the two-step
    // way, so even that first frame is shown.
    if (direct_blit == Tri::unknown) direct_blit = glGetError() == GL_NO_ERROR ? Tri::yes : Tri::no;
    if (direct_blit == Tri::yes) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      return;
    }
  }
  resolve();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, samples > 1 ? resolve_fbo : scene_fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// A software rasteriser compiles each program again for every combination
// of state and texture kind it is first drawn with, inside that draw: 100 to
// 200 ms in the first frames of the game and again when the level first
// shows. Drawing the programs once here, into a small target of the
// frame's formats, with the states a frame uses and the most common kinds of
// texture, moves most of that work before the first frame (each kind costs
// tens of milliseconds: the rarer ones are left to their first draw).
void GlRenderer::Gpu::warm_up() {
  // Draws and uploads made here go to a throwaway, so they do not appear in the figures of the
  // first frame.
  RenderStats scratch;
  RenderStats* kept = stats;
  stats = &scratch;
  GLuint fbo = 0, color = 0, depth = 0;
  glGenRenderbuffers(1, &color);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 16, 16);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, 16, 16);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  glViewport(0, 0, 16, 16);

  // The kinds the game mostly makes, all filtered: scenery wrapped in
  // powers of two, the UI's art clamped, in powers of two or not.
  std::vector<TextureRef> kinds;
  for (const glm::ivec3 kind : {glm::ivec3(64, 64, 1), glm::ivec3(64, 64, 0), glm::ivec3(96, 96, 0)}) {
    auto t = std::make_shared<Texture>("warm-up", kind.x, kind.y);
    t->repeat = kind.z != 0;
    kinds.push_back(t);
  }
  MeshRef mesh_source = meshes::box(Vec3(0.1f));
  // Stays valid through the uploads below, since growing the cache does not move its entries; the
  // sweep at the end removes it.
  const GpuMesh& box = mesh(mesh_source);
  const gl::FrameUniforms frame{};
  glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(frame), &frame);
  glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBlock, frame_ubo);
  // The sky's buffer has the layout of any material block and so can stand in for one. Its values
  // do not matter, as nobody sees these pixels.
  glBindBufferBase(GL_UNIFORM_BUFFER, kMaterialBlock, sky_ubo);
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, shadow_map);
  glActiveTexture(GL_TEXTURE0 + kTextureUnit);
  const Mat4 identity(1.0f);
  const glm::mat3 normal(1.0f);
  // Sets the two matrices every mesh program takes and draws the box, which is enough to make the
  // driver build the program for the state set at that moment.
  auto draw_meshes_with = [&](std::initializer_list<ProgramKind> kinds_of_program) {
    for (const ProgramKind k : kinds_of_program) {
      const Program& p = program(k);
      glUseProgram(p.id);
      glUniformMatrix4fv(p.model, 1, GL_FALSE, &identity[0][0]);
      glUniformMatrix3fv(p.normal_matrix, 1, GL_FALSE, &normal[0][0]);
      glBindVertexArray(box.vao);
      glBindTexture(GL_TEXTURE_2D, texture(&kinds[0]).name);
      glDrawElements(GL_TRIANGLES, box.count, GL_UNSIGNED_INT, nullptr);
    }
  };
  // Opaque, then blended, as submit() draws them.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  draw_meshes_with({ProgramKind::lit, ProgramKind::unlit});
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  draw_meshes_with({ProgramKind::lit});
  // The sky, the particles and the overlay.
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(program(ProgramKind::sky).id);
  glBindVertexArray(empty_vao);
  glBindTexture(GL_TEXTURE_2D, texture(&white).name);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glEnable(GL_BLEND);
  glDepthFunc(GL_LESS);
  const std::vector<gl::ParticleVertex> particle_quad(4);
  const std::vector<gl::OverlayVertex> overlay_quad(4);
  glUseProgram(program(ProgramKind::particles).id);
  const std::vector<gl::QuadBatch> dots{gl::QuadBatch{&dot, 0, 1}};
  // Goes through draw_quads() as a real frame does, so the same vertex layout, buffers and texture
  // path are exercised.
  draw_quads(particle_vao, particle_vbo, particle_quad.data(), 4 * sizeof(gl::ParticleVertex), dots, dot);
  glDisable(GL_DEPTH_TEST);
  glUseProgram(program(ProgramKind::overlay).id);
  glUniform2f(program(ProgramKind::overlay).screen, 16.0f, 16.0f);
  for (const TextureRef* t : {&white, &dot}) {
    const std::vector<gl::QuadBatch> batch{gl::QuadBatch{t, 0, 1}};
    draw_quads(overlay_vao, overlay_vbo, overlay_quad.data(), 4 * sizeof(gl::OverlayVertex), batch, white);
  }
  for (const TextureRef& t : kinds) {
    const std::vector<gl::QuadBatch> batch{gl::QuadBatch{&t, 0, 1}};
    draw_quads(overlay_vao, overlay_vbo, overlay_quad.data(), 4 * sizeof(gl::OverlayVertex), batch, white);
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  // The shadow pass.
  if (shadow_fbo) {
    // The depth program is drawn into the real shadow map, as its format is part of the
    // combination; shadow_pass() clears the map before using it.
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    const Program& p = program(ProgramKind::depth);
    glUseProgram(p.id);
    glUniformMatrix4fv(p.light_model, 1, GL_FALSE, &identity[0][0]);
    glBindVertexArray(box.vao);
    glDrawElements(GL_TRIANGLES, box.count, GL_UNSIGNED_INT, nullptr);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  // And the copy to the window (its back buffer: the first frame covers it).
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, 16, 16, 0, 0, 16, 16, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Waits until the work is really done, so that its cost falls here and not in the first frame.
  glFinish();
  glBindVertexArray(0);
  glUseProgram(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  const GLuint rbos[] = {color, depth};
  glDeleteRenderbuffers(2, rbos);
  stats = kept;
  check_errors("warming up the renderer");
  // The warm-up's own textures and box leave the GPU with them.
  kinds.clear();
  mesh_source.reset();
  sweep();
}

// Draws all passes of one frame. The order matters: the shadow map must be complete before lit
// meshes read it, opaque meshes lay down the depth that sky, blended meshes and particles are
// tested against, and the overlay covers them all. If no target can be made, nothing is drawn and
// the figures stay at zero.
void GlRenderer::Gpu::submit(const gl::FrameLists& lists, glm::ivec2 size) {
  if (!ensure_targets(size)) return;
  if (lists.has_camera) {
    glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(gl::FrameUniforms), &lists.uniforms);
    glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBlock, frame_ubo);
  }
  // Art still being painted that this frame draws is painted first, on
  // all the workers at once, while the frame draws what it has.
  for (const auto* draws : {&lists.opaque, &lists.transparent}) {
    for (const gl::MeshDraw& d : *draws) {
      if (const TextureRef& t = d.renderer->material->main_texture()) t->paint_first();
    }
  }
  // The frame may want shadows while the map could not be made, so both are checked.
  const bool shadows = lists.has_camera && lists.shadows && shadow_resolution > 0 && shadow_map;
  if (shadows) {
    begin_pass(RenderPass::shadow);
    shadow_pass(lists);
    end_pass();
  }

  glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
  glViewport(0, 0, size.x, size.y);
  // Clearing obeys the depth and colour masks, so both are opened first.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(lists.clear_color.r, lists.clear_color.g, lists.clear_color.b, 1.0f);
  glClearDepthf(1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (lists.has_camera) {
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadow_map);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    // The camera's mirror in z turns front faces clockwise on screen.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    begin_pass(RenderPass::opaque);
    draw_meshes(lists.opaque, true);
    end_pass();
    // The sky fills what the opaque meshes left uncovered, before anything
    // blends over it.
    if (lists.sky) {
      begin_pass(RenderPass::sky);
      draw_sky(lists);
      end_pass();
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colour mixes by the source's alpha, while the target's own alpha builds up as coverage: 0.5
    // drawn over 0.5 leaves 0.5 + 0.5 * 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are still hidden by opaque ones but write no depth, so one pane does not
    // remove another that is drawn after it. It stays off for the particles.
    glDepthMask(GL_FALSE);
    begin_pass(RenderPass::transparent);
    draw_meshes(lists.transparent, false);
    end_pass();

    if (!lists.particle_batches.empty()) {
      // Particle quads are shown whichever way they face.
      glDisable(GL_CULL_FACE);
      glUseProgram(program(ProgramKind::particles).id);
      begin_pass(RenderPass::particles);
      draw_quads(particle_vao, particle_vbo, lists.particle_vertices.data(),
                 lists.particle_vertices.size() * sizeof(gl::ParticleVertex), lists.particle_batches, dot);
      end_pass();
    }
  }

  // Stands outside the camera block, so a menu shows even when the scene has no camera.
  if (!lists.overlay_batches.empty()) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const Program& p = program(ProgramKind::overlay);
    glUseProgram(p.id);
    // Overlay vertices are in window pixels; the shader needs the window's size to place them.
    glUniform2f(p.screen, static_cast<float>(size.x), static_cast<float>(size.y));
    begin_pass(RenderPass::overlay);
    draw_quads(overlay_vao, overlay_vbo, lists.overlay_vertices.data(),
               lists.overlay_vertices.size() * sizeof(gl::OverlayVertex), lists.overlay_batches, white);
    end_pass();
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  // Set directly instead of through begin_pass(): a blit passes no samples through a query, so
  // present_to_window() works out the pixel count itself.
  pass = RenderPass::present;
  present_to_window(size);
  check_errors("showing a frame");
  if (count_pixels) collect_pixel_counts();

  // Looking through all the caches is not worth doing each frame, so dropped objects may stay on
  // the GPU for up to 60 frames.
  if (++frames_since_sweep >= kSweepEveryFrames) {
    frames_since_sweep = 0;
    sweep();
  }
}

// Reads the last frame back as RGBA rows from the top, or returns an empty image if none has been
// drawn since the targets were made. It waits for the GPU, so it is meant for screenshots, not for
// every frame.
FrameImage GlRenderer::Gpu::read_pixels() {
  FrameImage image;
  if (!frame_drawn) return image;
  image.width = target_size.x;
  image.height = target_size.y;
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  std::vector<std::uint8_t> bottom_up(row * static_cast<std::size_t>(image.height));
  resolve();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, samples > 1 ? resolve_fbo : scene_fbo);
  // The window's colour is called GL_BACK, that of a framebuffer object GL_COLOR_ATTACHMENT0;
  // using one name for the other is an error.
  glReadBuffer(to_window ? GL_BACK : GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL counts rows from the bottom; images count them from the top.
  image.rgba.resize(bottom_up.size());
  for (int y = 0; y < image.height; ++y) {
    // With 1080 rows, image row 0 comes from GL row 1079.
    std::copy_n(bottom_up.data() + static_cast<std::size_t>(image.height - 1 - y) * row, row,
                image.rgba.data() + static_cast<std::size_t>(y) * row);
  }
  // What is left in the alpha channel comes from blending and says nothing about the picture; an
  // image file would show it as transparency.
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  check_errors("reading the frame back");
  return image;
}

// Takes every waiting error off GL's queue. Only the first eight in the renderer's life are
// logged, so an error that repeats each frame does not flood the log.
void GlRenderer::Gpu::check_errors(const char* where) {
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    if (errors_logged < 8) log.error("GL error 0x{:04x} while {}", static_cast<unsigned>(e), where);
    ++errors_logged;
  }
}

// ---------------------------------------------------------------------------

GlRenderer::GlRenderer(World& world, Window& window, const GlRendererSettings&)
    : Renderer(world), window_(window), gpu_(std::make_unique<Gpu>(world.log())) {
  // Done before create() uses the Gpu, since uploads already count into it.
  gpu_->stats = &stats_;
}

GlRenderer::~GlRenderer() { Texture::paint_ahead(false); }

// Returns a renderer that is ready to draw, or null after logging why. Programs are essential; a
// missing shadow map only turns shadows off.
std::unique_ptr<GlRenderer> GlRenderer::create(World& world, Window& window, const GlRendererSettings& settings) {
  Log& log = world.log();
  const bool gles = !epoxy_is_desktop_gl();
  const int version = epoxy_gl_version();
  // The version comes as major * 10 + minor, so 33 is 3.3.
  if ((gles && version < 30) || (!gles && version < 33)) {
    log.error("the GL context is {} {}.{}; the game needs OpenGL 3.3 or OpenGL ES 3.0", gles ? "OpenGL ES" : "OpenGL",
              version / 10, version % 10);
    return nullptr;
  }
  std::unique_ptr<GlRenderer> r(new GlRenderer(world, window, settings));
  Gpu& gpu = *r->gpu_;
  gpu.gles = gles;
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string_view renderer = name ? name : "";
  gpu.software = renderer.find("llvmpipe") != std::string_view::npos ||
                 renderer.find("softpipe") != std::string_view::npos ||
                 renderer.find("SwiftShader") != std::string_view::npos ||
                 renderer.find("Software Rasterizer") != std::string_view::npos;
  // GL ES 3.0 answers only whether any sample passed, not how many.
  gpu.count_pixels = settings.count_pixels && !gles;
  gpu.keep_frames = settings.keep_frames;
  // A negative setting means choose for me: 4 samples on a GPU, 1 on a software rasteriser. A 0 is
  // taken as given and becomes 1 when the targets are made.
  gpu.wanted_samples = settings.msaa_samples >= 0 ? settings.msaa_samples : (gpu.software ? 1 : 4);
  // Negative again means automatic, while 0 turns shadows off.
  r->shadows_.resolution = settings.shadow_resolution >= 0 ? settings.shadow_resolution : (gpu.software ? 1024 : 2048);
  // The constructor made this the world's renderer; a failed start leaves
  // none behind (the destructor undoes it).
  if (!gpu.build_programs()) return nullptr;
  gpu.create_buffers();
  if (r->shadows_.resolution > 0 && !gpu.ensure_shadow_map(r->shadows_.resolution)) r->shadows_.resolution = 0;
  // Needs the programs, the buffers and the shadow map, hence its place after all three.
  if (gpu.software) gpu.warm_up();
  gpu.check_errors("starting the renderer");
  // Art made from now on is painted on a worker before it is first drawn,
  // so that building a scene full of it does not stall a frame.
  Texture::paint_ahead(true);
  if (gpu.software && settings.msaa_samples < 0)
    log.info("software rasteriser: drawing without multisampling, {0}x{0} shadows", r->shadows_.resolution);
  return r;
}

glm::ivec2 GlRenderer::viewport() const { return window_.size(); }

// The real count once targets exist; before the first frame, the one that will be asked for.
int GlRenderer::msaa_samples() const {
  return gpu_->target_size.x > 0 ? gpu_->samples : std::max(1, gpu_->wanted_samples);
}
int GlRenderer::shadow_resolution() const { return shadows_.resolution; }
bool GlRenderer::gles() const { return gpu_->gles; }
bool GlRenderer::software() const { return gpu_->software; }

// Builds and draws one frame, timing the two halves apart, and then writes a requested screenshot.
void GlRenderer::render() {
  const glm::ivec2 size = window_.size();
  if (size.x <= 0 || size.y <= 0) return;  // minimised: nothing to draw into
  const auto start = Clock::now();
  gl::build_frame(*this, world_.has_particles() ? &world_.particles().emitters() : nullptr, size,
                  world_.time().real_time(), shadows_, lists_);
  const double prepared = seconds_since(start);

  const auto submit_start = Clock::now();
  stats_.draw_calls = 0;
  stats_.triangles = 0;
  stats_.shadow_casters = 0;
  stats_.uploads = 0;
  stats_.passes = {};
  if (!gpu_->count_pixels) {
    // -1 tells a pass whose pixels were not counted from one that drew none.
    for (PassStats& p : stats_.passes) p.pixels = -1;
  }
  gpu_->submit(lists_, size);
  stats_.prepare_seconds = prepared;
  stats_.submit_seconds = seconds_since(submit_start);
  stats_.gpu_meshes = gpu_->mesh_cache.size();
  stats_.gpu_textures = gpu_->texture_cache.size();
  stats_.gpu_materials = gpu_->material_cache.size();

  // If this frame could not be drawn, the request stays and is met by the next frame that can.
  if (!screenshot_path_.empty() && gpu_->frame_drawn) {
    const std::filesystem::path path = std::move(screenshot_path_);
    // A moved-from path may hold anything, so it is emptied outright. The request is spent even if
    // writing fails, otherwise every later frame would try again.
    screenshot_path_.clear();
    // Read before the window shows it: the back buffer still holds it.
    if (write_png(path, gpu_->read_pixels())) {
      world_.log().info("screenshot written to {}", path.string());
    } else {
      world_.log().error("cannot write the screenshot to {}", path.string());
    }
  }
}

// An estimate worked out from sizes, not asked of the driver.
RenderMemory GlRenderer::memory() const {
  RenderMemory m;
  for (const auto& [id, t] : gpu_->texture_cache) {
    const TextureRef source = t.source.lock();
    // Font atlases are told apart by the start of their name. A texture whose source has gone but
    // which is not swept yet counts as an ordinary one.
    const bool glyphs = source && source->name.rfind("glyphs ", 0) == 0;
    (glyphs ? m.font_atlases : m.textures) += t.bytes;
    if (source) m.cpu_textures += source->pixels.capacity();
  }
  for (const auto& [id, mesh] : gpu_->mesh_cache) {
    m.meshes += mesh.bytes;
    if (const auto source = mesh.source.lock())
      m.cpu_meshes += source->vertices.capacity() * sizeof(Vertex) + source->indices.capacity() * sizeof(std::uint32_t);
  }
  const auto shadow = static_cast<std::size_t>(gpu_->shadow_resolution);
  // Four bytes a texel, taking 24-bit depth as padded to 32: a 2048 map counts 16 MiB.
  m.shadow_map = gpu_->shadow_map ? shadow * shadow * 4 : 0;
  const auto pixels = static_cast<std::size_t>(gpu_->target_size.x) * static_cast<std::size_t>(gpu_->target_size.y);
  const auto samples = static_cast<std::size_t>(std::max(1, gpu_->samples));
  // Eight bytes a sample, four each for colour and depth, plus four a pixel for the plain copy.
  // 1920x1080 with 4 samples gives 66,355,200 + 8,294,400 = 74,649,600 bytes.
  m.frame_targets = gpu_->to_window ? 0 : pixels * samples * 8 + (gpu_->resolve_color ? pixels * 4 : 0);
  return m;
}

// Only notes the path; the next drawn frame writes the file, and a second request before then
// replaces the first. The result says the request was taken, not that a file exists.
bool GlRenderer::request_screenshot(const std::filesystem::path& path) {
  screenshot_path_ = path;
  return true;
}

FrameImage GlRenderer::read_last_frame() {
  if (gpu_->to_window) {
    // The window has shown the frame; what its back buffer holds now is
    // undefined.
    world_.log().error("the frame went straight to the window: nothing to read back (keep_frames)");
    return {};
  }
  return gpu_->read_pixels();
}

}  // namespace engine
