/*
 * Builds the GLSL text of one program stage at run time by joining strings. shader_source puts
 * down a version header, a stage define and the defines of the kind, then the shared uniform
 * blocks where the kind needs them, and last a body that holds both stages around `#ifdef VERTEX`.
 * The five mesh kinds share one body and differ only in their defines, so an edit there reaches
 * all five. Nothing here keeps state or calls OpenGL.
 */
#include "platform/gl/shaders.h"

namespace engine::gl {
namespace {

// Shared by the 3D programs: the frame's values, the material's values and
// fog. The blocks use std140, mirrored by FrameUniforms and the renderer's
// material block.
constexpr const char* kCommon = R"(
layout(std140) uniform Frame {
  mat4 u_view_projection;
  mat4 u_inverse_view_projection;
  mat4 u_shadow_matrix;
  vec4 u_camera;
  vec4 u_sun_direction;
  vec4 u_sun_color;
  vec4 u_ambient;
  vec4 u_fog;
  vec4 u_params;
};
layout(std140) uniform Material {
  vec4 u_color;
  vec4 u_color2;
  vec4 u_material;
};
vec3 fogged(vec3 colour, vec3 world) {
  if (u_fog.a <= 0.0) return colour;
  float f = clamp(length(world - u_camera.xyz) * u_fog.a, 0.0, 1.0);
  return mix(colour, u_fog.rgb, f * f);
}
)";

// Meshes: lit, unlit and water, with or without cut-out texels.
constexpr const char* kSurface = R"(
#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec3 v_shadow;
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  v_world = world.xyz;
  v_normal = normalize(u_normal_matrix * a_normal);
  // A texture scale lays the texture out in world metres on the plane the
  // face looks along, so it tiles at one size on every object.
  if (u_material.x > 0.0) {
    vec3 n = abs(v_normal);
    vec2 p = (n.x > n.y && n.x > n.z) ? world.zy : ((n.y > n.z) ? world.xz : world.xy);
    v_uv = p * u_material.x;
  } else {
    v_uv = a_uv;
  }
  v_shadow = (u_shadow_matrix * vec4(world.xyz + v_normal * u_params.w, 1.0)).xyz;
  gl_Position = u_view_projection * world;
}
#else
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_shadow;
uniform sampler2D u_texture;
uniform sampler2DShadow u_shadow_map;
out vec4 o_color;

float sun_visibility() {
  if (u_params.y < 0.5) return 1.0;
  vec3 c = v_shadow;
  if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
  // One filtered look-up compares four texels: soft enough at this size.
  return texture(u_shadow_map, c);
}

void main() {
  vec2 uv = v_uv;
#ifdef WATER
  float t = u_params.x;
  vec4 base = u_color * texture(u_texture, uv + vec2(t * 0.031, t * 0.012));
  base.rgb *= 0.8 + 0.2 * texture(u_texture, uv * 1.7 - vec2(t * 0.019, -t * 0.023)).rgb;
#else
  vec4 base = u_color * texture(u_texture, uv);
#endif
#ifdef CUTOUT
  if (base.a < 0.5) discard;
#endif
#ifdef UNLIT
  vec3 colour = base.rgb;
#else
  vec3 n = normalize(v_normal);
#ifdef WATER
  n = normalize(n + vec3(0.05 * sin(v_world.x * 1.7 + t * 1.3) + 0.03 * sin(v_world.z * 2.3 + t * 0.7), 0.0,
                         0.05 * cos(v_world.x * 1.1 - t * 1.7) + 0.03 * cos(v_world.z * 1.9 + t)));
#endif
  float visible = sun_visibility();
  // Light adds up in linear space (squared colours, a cheap sRGB), which
  // keeps shaded sides readable instead of muddy.
  vec3 albedo = base.rgb * base.rgb;
  vec3 light = u_ambient.rgb + u_sun_color.rgb * (max(dot(n, u_sun_direction.xyz), 0.0) * visible);
  vec3 linear = albedo * light;
#ifdef WATER
  vec3 h = normalize(normalize(u_camera.xyz - v_world) + u_sun_direction.xyz);
  linear += u_sun_color.rgb * (0.5 * visible * pow(max(dot(n, h), 0.0), 96.0));
#endif
  vec3 colour = sqrt(linear);
#endif
  o_color = vec4(fogged(colour, v_world), base.a);
}
#endif
)";

// The corners come from gl_VertexID alone, so no vertex attributes are read: ids 0, 1 and 2 give
// ndc (-1, -1), (3, -1) and (-1, 3). With z equal to w the depth is 1.0, so against a depth buffer
// cleared to 1.0 the test has to let equal values pass. `u_top` must be above zero, as the
// elevation is divided by it: with 0.5, an elevation of 0.25 gives t = 0.5, halfway from u_color2
// to u_color. At or below the horizon t is 0, which leaves u_color2.
constexpr const char* kSky = R"(
#ifdef VERTEX
out vec3 v_ray;
out vec2 v_screen;
void main() {
  // One triangle that covers the screen, on the far plane so that only
  // pixels no mesh covers are shaded.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vec2 ndc = p * 2.0 - 1.0;
  vec4 far_point = u_inverse_view_projection * vec4(ndc, 1.0, 1.0);
  v_ray = far_point.xyz / far_point.w - u_camera.xyz;
  v_screen = vec2(p.x * 0.5, 1.0 - p.y * 0.5);
  gl_Position = vec4(ndc, 1.0, 1.0);
}
#else
in vec3 v_ray;
in vec2 v_screen;
uniform sampler2D u_texture;
uniform float u_top;       // sine of the elevation seen at the top of the screen
uniform float u_gradient;  // 1: gradient from the horizon up; 0: one colour
out vec4 o_color;
void main() {
  float elevation = normalize(v_ray).y;
  float t = mix(1.0, clamp(elevation / u_top, 0.0, 1.0), u_gradient);
  vec3 colour = mix(u_color2.rgb, u_color.rgb, t) * texture(u_texture, v_screen).rgb;
  o_color = vec4(colour, 1.0);
}
#endif
)";

// Positions arrive in world space, so there is no model matrix. Attribute 1 is the uv here but the
// normal in the mesh body, so the two vertex layouts cannot be swapped. Fog changes the colour and
// leaves alpha alone; its amount is squared, so a u_fog.a of 0.01 at distance 50 gives 0.5 and
// blends in a quarter of the fog colour.
constexpr const char* kParticles = R"(
#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_world = a_position;
  gl_Position = u_view_projection * vec4(a_position, 1.0);
}
#else
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
  vec4 c = v_color * texture(u_texture, v_uv);
  o_color = vec4(fogged(c.rgb, v_world), c.a);
}
#endif
)";

// Positions count pixels from the top left with y down, while clip space has y up, hence the
// flipped second term. On an 800 by 600 screen, (0, 0) lands at (-1, 1) and (400, 150) at (0,
// 0.5). Both parts of u_screen must be non-zero.
constexpr const char* kOverlay = R"(
#ifdef VERTEX
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0, 0.0, 1.0);
}
#else
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = v_color * texture(u_texture, v_uv); }
#endif
)";

// Position stays at location 0 as in the mesh body, so the same vertex buffers can feed both. The
// fragment stage is empty because depth is written without it; with no discard, a mesh drawn by
// this program fills its whole triangles, cut-out texels included.
constexpr const char* kDepth = R"(
#ifdef VERTEX
layout(location = 0) in vec3 a_position;
uniform mat4 u_light_model;
void main() { gl_Position = u_light_model * vec4(a_position, 1.0); }
#else
void main() {}
#endif
)";

}  // namespace

// Returns string literals, so the caller has nothing to free. `count` and values outside the enum
// give "?".
const char* program_name(ProgramKind kind) {
  switch (kind) {
    case ProgramKind::lit: return "lit";
    case ProgramKind::lit_cutout: return "lit cut-out";
    case ProgramKind::unlit: return "unlit";
    case ProgramKind::unlit_cutout: return "unlit cut-out";
    case ProgramKind::water: return "water";
    case ProgramKind::sky: return "sky";
    case ProgramKind::particles: return "particles";
    case ProgramKind::overlay: return "overlay";
    case ProgramKind::depth: return "shadow depth";
    case ProgramKind::count: break;
  }
  return "?";
}

std::string shader_source(ProgramKind kind, bool fragment_stage, bool gles) {
  // GLSL wants the version line ahead of everything else. ES has no default precision for floats
  // in fragment shaders or for sampler2DShadow, so these statements must come before the first
  // declaration that uses them.
  std::string s = gles ? "#version 300 es\n"
                         "precision highp float;\n"
                         "precision highp int;\n"
                         "precision highp sampler2D;\n"
                         "precision highp sampler2DShadow;\n"
                       : "#version 330 core\n";
  // The bodies test only VERTEX and take the `#else` branch for the fragment stage, so VERTEX has
  // to stay undefined there.
  s += fragment_stage ? "#define FRAGMENT 1\n" : "#define VERTEX 1\n";
  // These defaults fit the mesh kinds, and the cases below change only what differs. Defines are
  // appended inside the switch because they must precede the body that tests them.
  const char* body = kSurface;
  bool common = true;
  switch (kind) {
    case ProgramKind::lit: break;
    case ProgramKind::lit_cutout: s += "#define CUTOUT 1\n"; break;
    case ProgramKind::unlit: s += "#define UNLIT 1\n"; break;
    // For the fragment stage this gives FRAGMENT, UNLIT and CUTOUT: the discard under half alpha
    // stays, and the lighting and shadow look-up drop out.
    case ProgramKind::unlit_cutout: s += "#define UNLIT 1\n#define CUTOUT 1\n"; break;
    // UNLIT stays undefined, so water runs through the same lighting as lit meshes, with its own
    // additions.
    case ProgramKind::water: s += "#define WATER 1\n"; break;
    case ProgramKind::sky: body = kSky; break;
    case ProgramKind::particles: body = kParticles; break;
    // Overlay and depth declare their own uniforms and read neither shared block, so they go
    // without the common part.
    case ProgramKind::overlay: body = kOverlay, common = false; break;
    case ProgramKind::depth: body = kDepth, common = false; break;
    case ProgramKind::count: break;
  }
  // Must sit between the header and the body, since the bodies use its blocks and call fogged().
  if (common) s += kCommon;
  s += body;
  return s;
}

}  // namespace engine::gl
