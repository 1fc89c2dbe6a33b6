#include "content/level_looks.h"

#include "content/scenery_kit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace content::looks {
namespace {

using engine::MaterialRef;
using engine::MeshRef;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// Builds a mesh quad by quad.
struct MeshMaker {
  std::shared_ptr<engine::Mesh> mesh = std::make_shared<engine::Mesh>();

  std::uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
    mesh->vertices.push_back(engine::Vertex{p, n, uv});
    return static_cast<std::uint32_t>(mesh->vertices.size() - 1);
  }
  // Corners a, b, c, d counter-clockwise seen from the side the quad faces.
  void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    mesh->indices.insert(mesh->indices.end(), {a, b, c, a, c, d});
  }
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 uv_a, Vec2 uv_c) {
    const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
    quad(vertex(a, n, uv_a), vertex(b, n, {uv_c.x, uv_a.y}), vertex(c, n, uv_c), vertex(d, n, {uv_a.x, uv_c.y}));
  }
  MeshRef done(const char* name) {
    mesh->name = name;
    mesh->finish();
    return mesh;
  }
};

MaterialRef textured(std::string name, engine::TextureRef texture, Vec4 tint = Vec4(1.0f),
                     engine::Shading shading = engine::Shading::lit) {
  auto m = std::make_shared<engine::Material>(std::move(name), tint, shading);
  m->set_main_texture(std::move(texture));
  return m;
}

MaterialRef make_palette_material(std::string_view name) {
  namespace tex = engine::textures;
  const std::string n(name);
  if (auto terrain = terrain_of(name)) return textured(n, art::terrain_top(*terrain));
  if (name == "ramp_wood") return textured(n, art::planks());
  if (name == "metal") return textured(n, art::steel());
  if (name == "crate") return textured(n, art::crate_side());
  if (name == "hazard") return textured(n, art::hazard_stripes());
  if (name == "stone") return textured(n, art::stone_blocks());
  if (name == "leaves") return textured(n, art::leaves());
  if (name == "bark") return textured(n, art::bark());
  if (name == "bomb") return textured(n, art::drum());
  if (name == "finish") return textured(n, art::chequer());
  if (name == "checkpoint_lit")
    return textured(n, tex::solid(n, {0.20f, 0.95f, 0.35f, 1}), Vec4(1), engine::Shading::unlit);
  if (name == "checkpoint_unlit") return textured(n, tex::solid(n, {0.85f, 0.25f, 0.20f, 1}));
  return nullptr;
}

// The edge and earth materials of each terrain, beside its palette material.
// Faces towards the camera take as much light as the sun and the sky give
// them unshaded, and the sun's shadows never fall on them: drawn unlit they
// look the same for a fraction of the cost. The ends, turned from the sun,
// are darker.
struct TerrainMaterials {
  MaterialRef lip;
  MaterialRef earth;
  MaterialRef ends;
};
const TerrainMaterials& terrain_materials(art::Terrain t) {
  static std::map<art::Terrain, TerrainMaterials> made;
  auto it = made.find(t);
  if (it == made.end()) {
    const auto i = std::to_string(static_cast<int>(t));
    const engine::TextureRef earth = art::terrain_earth(t);
    it = made.emplace(t,
                      TerrainMaterials{
                          textured("ground_lip" + i, art::terrain_lip(t), Vec4(1.0f), engine::Shading::unlit),
                          textured("ground_earth" + i, earth, Vec4(1.0f), engine::Shading::unlit),
                          textured("ground_ends" + i, earth, Vec4(0.72f, 0.72f, 0.74f, 1.0f), engine::Shading::unlit)})
             .first;
  }
  return it->second;
}

// Whole repeats of a texture `tile` metres long over `length` metres.
float repeats(float length, float tile) { return tile > 0.0f ? std::max(1.0f, std::round(length / tile)) : 1.0f; }

// Unit normal of the profile's top at point i: the mean of its two segments'.
Vec3 top_normal(const std::vector<Vec2>& top, std::size_t i) {
  Vec2 n(0.0f);
  if (i > 0) {
    const Vec2 d = top[i] - top[i - 1];
    n += glm::normalize(Vec2(-d.y, d.x));
  }
  if (i + 1 < top.size()) {
    const Vec2 d = top[i + 1] - top[i];
    n += glm::normalize(Vec2(-d.y, d.x));
  }
  const float len = glm::length(n);
  return len > 1e-6f ? Vec3(n / len, 0.0f) : Vec3(0, 1, 0);
}

constexpr float kTopTile = 4.0f;    // metres per repeat of a surface texture
constexpr float kLipTile = 2.0f;    // along an edge
constexpr float kEarthTile = 8.0f;  // along the earth
// The edge stands a little proud of the front face so it never fights it
// for the same depth.
constexpr float kLipProud = 0.012f;

}  // namespace

std::optional<art::Terrain> terrain_of(std::string_view material) {
  if (material == "ground_grass") return art::Terrain::grass;
  if (material == "ground_dirt") return art::Terrain::dirt;
  if (material == "ground_sand") return art::Terrain::sand;
  if (material == "ground_rock") return art::Terrain::rock;
  return std::nullopt;
}

MaterialRef palette_material(std::string_view name) {
  static std::map<std::string, MaterialRef, std::less<>> palette;
  if (auto it = palette.find(name); it != palette.end()) return it->second;
  const auto names = level_material_names();
  if (std::find(names.begin(), names.end(), name) == names.end()) return nullptr;
  MaterialRef made = make_palette_material(name);
  palette.emplace(std::string(name), made);
  return made;
}

MaterialRef earth_material(art::Terrain terrain) { return terrain_materials(terrain).earth; }
MaterialRef lip_material(art::Terrain terrain) { return terrain_materials(terrain).lip; }

std::vector<Vec2> profile_top(const std::vector<Vec2>& outline) {
  // The outline runs bottom left, bottom right, then the top from right to left.
  std::vector<Vec2> top;
  if (outline.size() < 3) return top;
  top.assign(outline.rbegin(), outline.rend() - 2);
  return top;
}

GroundLooks ground_looks(const std::vector<Vec2>& top, float depth, art::Terrain terrain) {
  const float h = depth * 0.5f;
  const float deep = art::kEarthDepth;
  std::vector<float> run(top.size(), 0.0f);
  for (std::size_t i = 1; i < top.size(); ++i) run[i] = run[i - 1] + glm::length(top[i] - top[i - 1]);

  MeshMaker turf;
  MeshMaker lip;
  MeshMaker earth;
  MeshMaker ends;
  const float lip_z = -h - kLipProud;
  for (std::size_t i = 0; i < top.size(); ++i) {
    const Vec3 n = top_normal(top, i);
    const Vec2 p = top[i];
    turf.vertex({p.x, p.y, -h}, n, {run[i] / kTopTile, 0.0f});
    turf.vertex({p.x, p.y, h}, n, {run[i] / kTopTile, depth / kTopTile});
    lip.vertex({p.x, p.y + 0.01f, lip_z}, {0, 0, -1}, {run[i] / kLipTile, 0.0f});
    lip.vertex({p.x, p.y - art::kLipDepth, lip_z}, {0, 0, -1}, {run[i] / kLipTile, 1.0f});
    earth.vertex({p.x, p.y, -h}, {0, 0, -1}, {p.x / kEarthTile, 0.0f});
    earth.vertex({p.x, p.y - deep, -h}, {0, 0, -1}, {p.x / kEarthTile, 1.0f});
  }
  for (std::uint32_t i = 0; i + 1 < top.size(); ++i) {
    const std::uint32_t a = 2 * i;
    const std::uint32_t b = a + 2;
    turf.quad(a, a + 1, b + 1, b);
    lip.quad(a, b, b + 1, a + 1);
    earth.quad(a, b, b + 1, a + 1);
  }
  if (!top.empty()) {
    // The ends: earth from the surface down, an edge along their tops.
    const Vec2 first = top.front();
    const Vec2 last = top.back();
    const float across = repeats(depth, kEarthTile);
    ends.quad({first.x, first.y, h}, {first.x, first.y, -h}, {first.x, first.y - deep, -h},
              {first.x, first.y - deep, h}, {0.0f, 0.0f}, {across, 1.0f});
    ends.quad({last.x, last.y, -h}, {last.x, last.y, h}, {last.x, last.y - deep, h}, {last.x, last.y - deep, -h},
              {0.0f, 0.0f}, {across, 1.0f});
    const float lip_across = depth / kLipTile;
    const float x0 = first.x - kLipProud;
    const float x1 = last.x + kLipProud;
    lip.quad({x0, first.y + 0.01f, h}, {x0, first.y + 0.01f, -h}, {x0, first.y - art::kLipDepth, -h},
             {x0, first.y - art::kLipDepth, h}, {0.0f, 0.0f}, {lip_across, 1.0f});
    lip.quad({x1, last.y + 0.01f, -h}, {x1, last.y + 0.01f, h}, {x1, last.y - art::kLipDepth, h},
             {x1, last.y - art::kLipDepth, -h}, {0.0f, 0.0f}, {lip_across, 1.0f});
  }
  const TerrainMaterials& m = terrain_materials(terrain);
  const char* name = "ground";
  switch (terrain) {
    case art::Terrain::grass: name = "ground_grass"; break;
    case art::Terrain::dirt: name = "ground_dirt"; break;
    case art::Terrain::sand: name = "ground_sand"; break;
    case art::Terrain::rock: name = "ground_rock"; break;
  }
  return GroundLooks{Part{turf.done("turf"), palette_material(name), true}, Part{lip.done("lip"), m.lip, false},
                     Part{earth.done("earth"), m.earth, false}, Part{ends.done("ends"), m.ends, false}};
}

Cutting cutting(const std::vector<Vec2>& top, float depth, art::Terrain terrain) {
  MeshMaker bank;
  MeshMaker edge;
  const float z = depth * 0.5f + 0.05f;
  const float floor = kSceneryFloor;
  for (std::size_t i = 0; i + 1 < top.size(); ++i) {
    const Vec2 a = top[i];
    const Vec2 b = top[i + 1];
    if (a.y >= floor && b.y >= floor) continue;  // the profile stands above the floor here
    const float ya = std::min(a.y, floor);
    const float yb = std::min(b.y, floor);
    bank.quad({a.x, floor, z}, {b.x, floor, z}, {b.x, yb, z}, {a.x, ya, z}, {a.x / kEarthTile, 0.0f},
              {b.x / kEarthTile, (floor - yb) / art::kEarthDepth});
    // The quad's texture runs linearly, so the far corner below takes its own depth.
    bank.mesh->vertices[bank.mesh->vertices.size() - 1].uv.y = (floor - ya) / art::kEarthDepth;
    edge.quad({a.x, floor + 0.01f, z - 0.02f}, {b.x, floor + 0.01f, z - 0.02f},
              {b.x, floor - art::kLipDepth, z - 0.02f}, {a.x, floor - art::kLipDepth, z - 0.02f},
              {a.x / kLipTile, 0.0f}, {b.x / kLipTile, 1.0f});
  }
  const TerrainMaterials& m = terrain_materials(terrain);
  return Cutting{Part{bank.done("cutting"), m.earth, false}, Part{edge.done("cutting_edge"), m.lip, false}};
}

Part pit_wall(Vec2 left, Vec2 right, float back, art::Terrain terrain) {
  MeshMaker wall;
  const float deep = art::kEarthDepth;
  const std::uint32_t a = wall.vertex({left.x, left.y, back}, {0, 0, -1}, {left.x / kEarthTile, 0.0f});
  const std::uint32_t b = wall.vertex({right.x, right.y, back}, {0, 0, -1}, {right.x / kEarthTile, 0.0f});
  const std::uint32_t c = wall.vertex({right.x, right.y - deep, back}, {0, 0, -1}, {right.x / kEarthTile, 1.0f});
  const std::uint32_t d = wall.vertex({left.x, left.y - deep, back}, {0, 0, -1}, {left.x / kEarthTile, 1.0f});
  wall.quad(a, b, c, d);
  return Part{wall.done("pit_wall"), terrain_materials(terrain).earth, false};
}

MeshRef block(Vec3 size, float tile) {
  MeshMaker m;
  const Vec3 h = size * 0.5f;
  const float ux = repeats(size.x, tile), uy = repeats(size.y, tile), uz = repeats(size.z, tile);
  // Sides: u across, v from the top down.
  m.quad({-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {0, 0}, {ux, uy});  // -z
  m.quad({h.x, h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {0, 0}, {ux, uy});      // +z
  m.quad({h.x, h.y, -h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {0, 0}, {uz, uy});      // +x
  m.quad({-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {0, 0}, {uz, uy});  // -x
  // Top and bottom: u along x, v along z.
  m.quad({-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}, {0, 0}, {ux, uz});
  m.quad({-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, {0, 0}, {ux, uz});
  return m.done("block");
}

MeshRef ramp(Vec3 size, float tile) {
  const Vec3 h = size * 0.5f;
  return engine::meshes::extrude({{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}}, size.z, tile > 0.0f ? tile : 2.0f);
}

MeshRef crown(Vec3 size) {
  // One ball of unit width stretched to the box: the normals stretch the
  // other way, so the light still falls as on a ball of that shape.
  const MeshRef ball = kit::blob(0.5f, 0.5f, 5u, 14);
  auto m = std::make_shared<engine::Mesh>(*ball);
  for (engine::Vertex& v : m->vertices) {
    v.position *= size;
    v.normal = glm::normalize(v.normal / size);
  }
  m->name = "crown";
  m->finish();
  return m;
}

float texture_tile(std::string_view material) {
  if (material == "crate") return 1.1f;
  if (material == "hazard" || material == "finish") return 1.0f;
  if (material == "leaves" || material == "bark") return 0.0f;
  if (terrain_of(material)) return kTopTile;
  return 2.0f;
}

std::vector<GatePart> finish_gate(float ground, float lane) {
  const float foot = -ground;
  const float near = -(lane * 0.5f + 0.45f);
  const float far = lane * 0.5f + 0.45f;
  constexpr float kPost = 4.2f;  // the crossbar over the rider's head
  constexpr float kBannerLow = 2.55f;
  constexpr float kBannerHigh = 3.55f;
  const MaterialRef post = palette_material("metal");
  const MaterialRef flag = palette_material("finish");
  std::vector<GatePart> parts;
  parts.push_back({"PostNear", {0.0f, foot + kPost * 0.5f, near}, block({0.3f, kPost, 0.3f}, 2.0f), post});
  parts.push_back({"PostFar", {0.0f, foot + kPost * 0.5f, far}, block({0.3f, kPost, 0.3f}, 2.0f), post});
  parts.push_back({"Crossbar", {0.0f, foot + kPost - 0.15f, 0.0f}, block({0.3f, 0.3f, far - near + 0.3f}, 2.0f), post});
  // The banner hangs from the crossbar's near end, facing the camera, with
  // the rider passing beneath it.
  parts.push_back({"Banner",
                   {0.0f, foot + 0.5f * (kBannerLow + kBannerHigh), near - 0.25f},
                   block({3.2f, kBannerHigh - kBannerLow, 0.06f}, 0.8f),
                   flag});
  parts.push_back({"FinishLine", {0.0f, foot + 0.012f, 0.0f}, block({0.8f, 0.02f, far - near}, 0.4f), flag});
  return parts;
}

}  // namespace content::looks
