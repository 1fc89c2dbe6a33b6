/*
 * Checks engine data without setting up a window or sound device: generated meshes, polygon fills,
 * shared materials, audio sources, particle emission, and textures and clips whose content is made
 * on demand. The geometry tests call the generators directly and measure the triangles that come
 * back. The tests with a world first install the service they need, then step run_frame or change
 * objects and read the components again. The made-when-needed tests count calls of a painter or
 * maker and compare the result with one made in another way.
 */
#include "platform/audio.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "support/polygon_fill_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Every triangle of a convex mesh faces away from its centre, and its stored
// normals agree with its winding.
void expect_outward(const engine::MeshRef& mesh) {
  // The mean of the vertices lies inside a convex shape even when corners are stored several
  // times, so it can tell outward from inward.
  engine::Vec3 centre(0.0f);
  for (const auto& v : mesh->vertices) centre += v.position;
  centre /= static_cast<float>(mesh->vertices.size());
  // Without indices the loop below would pass without testing anything. The assertion leaves only
  // this helper, so the caller goes on to its next mesh.
  ASSERT_FALSE(mesh->indices.empty()) << mesh->name;
  for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
    const auto& a = mesh->vertices[mesh->indices[t]];
    const auto& b = mesh->vertices[mesh->indices[t + 1]];
    const auto& c = mesh->vertices[mesh->indices[t + 2]];
    // The cross product points to the side from which a, b, c run counter-clockwise, and its
    // length is twice the triangle's area: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1).
    const engine::Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::length(n) < 1e-9f) continue;  // degenerate pole triangles
    const engine::Vec3 mid = (a.position + b.position + c.position) / 3.0f;
    EXPECT_GT(glm::dot(n, mid - centre), 0.0f) << mesh->name << " triangle " << t / 3;
    // Only the sign counts, so a smooth normal may lean away from the flat face by anything under
    // 90 degrees. Corner a stands for the triangle here.
    EXPECT_GT(glm::dot(n, a.normal), 0.0f) << mesh->name << " triangle " << t / 3;
  }
}

TEST(Meshes, ConvexShapesWindOutward) {
  namespace m = engine::meshes;
  // The extruded profile has to be convex too: in a notch, a correct face can point towards the
  // centre and fail the helper's test.
  for (const auto& mesh : {m::box({2, 1, 3}), m::cylinder(0.5f, 2.0f), m::sphere(1.0f), m::capsule(0.3f, 1.8f),
                           m::wedge({4, 1, 2}), m::extrude({{0, 0}, {2, 0}, {2, 1}, {0, 1}}, 3.0f)}) {
    expect_outward(mesh);
  }
}

TEST(Meshes, ExtrudedConcaveProfileKeepsItsArea) {
  // An L-shaped ground profile: area 3 in x-y, depth 2.
  const auto mesh = engine::meshes::extrude({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 2.0f);
  float front_area = 0.0f;
  for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
    const auto& a = mesh->vertices[mesh->indices[t]].position;
    const auto& b = mesh->vertices[mesh->indices[t + 1]].position;
    const auto& c = mesh->vertices[mesh->indices[t + 2]].position;
    const engine::Vec3 n = glm::cross(b - a, c - a);
    // Depth 2 puts the front cap at z = 1, which the threshold picks out. n.z is twice the signed
    // area, so (0,0), (2,0), (2,1) adds 1, and a triangle wound the wrong way would subtract.
    if (a.z > 0.99f && b.z > 0.99f && c.z > 0.99f) front_area += n.z * 0.5f;
  }
  EXPECT_NEAR(front_area, 3.0f, 1e-4f);
  EXPECT_EQ(mesh->bounds_max, engine::Vec3(2, 2, 1));
}

// The fill covers simple outlines of every form exactly, with the outline's
// own points: convex, concave, teeth up and down (not monotone along x),
// and a long jagged ground profile of thousands of points.
TEST(PolygonFill, CoversTheOutlineExactly) {
  std::vector<engine::Vec2> comb = {{0, 0}, {10, 0}, {10, 3}};
  // Going from right to left keeps the outline counter-clockwise after the bottom edge. k = 9
  // gives (9.8, 3), (9.5, 6), (9.2, 3), a tooth; k = 8 dips to (8.5, 0.5), a notch.
  for (int k = 9; k >= 0; --k) {
    comb.emplace_back(static_cast<float>(k) + 0.8f, 3.0f);
    comb.emplace_back(static_cast<float>(k) + 0.5f, k % 2 ? 6.0f : 0.5f);  // a tooth up, a notch down
    comb.emplace_back(static_cast<float>(k) + 0.2f, 3.0f);
  }
  comb.emplace_back(0.0f, 3.0f);
  std::vector<engine::Vec2> jagged = {{0, -5}, {40.95f, -5}};
  // The last k, 4095, lands at x = 40.95, right above the second corner, so the side is vertical
  // and the outline has 4098 points.
  for (int k = 4095; k >= 0; --k) jagged.emplace_back(0.01f * static_cast<float>(k), k % 2 ? 1.0f : 0.0f);
  const std::vector<std::vector<engine::Vec2>> outlines = {
      {{0, 0}, {2, 0}, {2, 1}, {0, 1}},
      {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},
      comb,
      jagged,
  };
  for (const auto& outline : outlines) {
    SCOPED_TRACE(outline.size());
    const engine::PolygonFill fill = engine::fill_polygon(outline);
    EXPECT_EQ(fill.points, outline) << "no points added to a simple outline";
    // A simple outline of n points splits into n - 2 triangles: 4 points give 6 indices, the
    // comb's 34 points give 96.
    EXPECT_EQ(fill.indices.size(), 3 * (outline.size() - 2));
    testing_support::expect_fill_covers(outline, fill);
  }
  // Two points enclose nothing, which must give an empty fill.
  EXPECT_TRUE(engine::fill_polygon({{0, 0}, {1, 0}}).indices.empty());
}

TEST(Materials, AChangeReachesEveryUser) {
  engine::World world;
  world.install_service<engine::Renderer>(std::make_unique<engine::Renderer>(world));
  auto shared = std::make_shared<engine::Material>("EnvMaterial0");
  auto& a = world.scene().create("a").add_component<engine::MeshRenderer>(engine::meshes::box({1, 1, 1}), shared);
  auto& b = world.scene().create("b").add_component<engine::MeshRenderer>(engine::meshes::box({1, 1, 1}), shared);
  const auto version = shared->version();
  shared->set_main_texture(engine::textures::checker("Envtex3", {1, 1, 1, 1}, {0, 0, 0, 1}));
  // Read through the components, not through shared, to show that neither renderer holds a private
  // copy of the material.
  EXPECT_EQ(a.material->main_texture()->name, "Envtex3");
  EXPECT_EQ(b.material->main_texture(), a.material->main_texture());
  EXPECT_GT(shared->version(), version);
  EXPECT_EQ(world.renderer().mesh_renderers().size(), 2u);
  // Hiding the object takes its renderer off the list at once, with no frame run in between.
  b.object().set_active(false);
  EXPECT_EQ(world.renderer().mesh_renderers().size(), 1u);
}

TEST(Audio, SourcesKeepTheirStateWithoutADevice) {
  engine::World world;
  world.install_service<engine::AudioSystem>(std::make_unique<engine::AudioSystem>(world));
  auto click = std::make_shared<engine::AudioClip>();
  click->name = "click";
  click->samples.assign(4410, 0);  // 0.1 s
  engine::Object& o = world.scene().create("SFX");
  auto& source = o.add_component<engine::AudioSource>();
  // A one-shot brings its own clip, so it works before source.clip is set; play() takes the clip
  // from the source.
  source.play_one_shot(click);
  source.clip = click;
  source.play();
  EXPECT_TRUE(source.is_playing());
  // Ten frames of 1/60 s make about 0.17 s, longer than the 0.1 s clip.
  for (int i = 0; i < 10; ++i) world.run_frame();
  EXPECT_FALSE(source.is_playing()) << "a single play ends with its clip";
  // The one-shot and the play() count alike, hence 2.
  EXPECT_EQ(world.audio().times_played("click"), 2);
  source.set_volume(3.0f);
  // Volume is limited to 1 at the top, so 3 is stored as 1.
  EXPECT_EQ(source.volume(), 1.0f);
  o.set_active(false);
  source.play_one_shot(click);
  EXPECT_EQ(source.one_shot_count(), 1) << "a hidden source stays silent";
}

// Generated art and sound left for later: nothing is made until something
// asks for it, it is made once, and what is made is what making it at once
// would have given.
TEST(MadeWhenNeeded, TexturesPaintOnceOnFirstUseWithTheSamePicture) {
  int paints = 0;
  // The painter draws through set_pixel on the very texture being painted, so a set_pixel from
  // inside it must not start the painting again.
  auto paint = [&paints](engine::Texture& t) {
    ++paints;
    for (int y = 0; y < t.height; ++y) {
      for (int x = 0; x < t.width; ++x) t.set_pixel(x, y, engine::Vec4(x / 8.0f, y / 8.0f, 0.5f, 1.0f));
    }
  };
  auto now = std::make_shared<engine::Texture>("now", 8, 8);
  paint(*now);
  auto later = std::make_shared<engine::Texture>("later", 8, 8);
  later->paint_later(paint);
  EXPECT_EQ(paints, 1);
  EXPECT_TRUE(later->pixels.empty()) << "nothing painted yet";
  // This first read runs the painter; the reads and the write that follow must find the picture
  // already there.
  EXPECT_EQ(later->pixel(3, 5), now->pixel(3, 5));
  EXPECT_EQ(later->painted(), now->pixels);
  later->set_pixel(0, 0, engine::Vec4(0.0f));  // drawing over it keeps the rest
  EXPECT_EQ(later->pixel(7, 7), now->pixel(7, 7));
  // One call was the direct paint of now, the other the delayed paint of later.
  EXPECT_EQ(paints, 2) << "painted once";

  auto drawn_over = std::make_shared<engine::Texture>("drawn over", 8, 8);
  drawn_over->paint_later(paint);
  drawn_over->set_pixel(1, 1, engine::Vec4(0.0f));
  EXPECT_EQ(drawn_over->pixel(2, 2), now->pixel(2, 2)) << "a first set_pixel paints the rest first";
  EXPECT_EQ(drawn_over->pixel(1, 1), engine::Vec4(0.0f));
}

// Painted ahead on the workers, a texture is painted once and looks as if
// painted at once, also when its painter reads another texture left for later
// (which the worker or the reader may be painting at the same moment).
TEST(MadeWhenNeeded, TexturesPaintedAheadOnWorkersLookTheSame) {
  // Painters may run on several workers at once, so the count has to be atomic.
  std::atomic<int> paints{0};
  auto gradient = [&paints](engine::Texture& t) {
    ++paints;
    for (int y = 0; y < t.height; ++y) {
      for (int x = 0; x < t.width; ++x) t.set_pixel(x, y, engine::Vec4(x / 32.0f, y / 32.0f, 0.25f, 1.0f));
    }
  };
  auto darker = [&paints](const engine::TextureRef& source) {
    // The painter holds its own TextureRef: the parameter refers to an element of sources, which
    // moves when that vector grows.
    return [&paints, source](engine::Texture& t) {
      ++paints;
      for (int y = 0; y < t.height; ++y) {
        // Reading a pixel makes the source paint itself if it is still waiting, so one painter can
        // set off or wait for another.
        for (int x = 0; x < t.width; ++x) t.set_pixel(x, y, source->pixel(x, y) * 0.5f);
      }
    };
  };
  auto now = std::make_shared<engine::Texture>("now", 32, 32);
  gradient(*now);
  auto now_darker = std::make_shared<engine::Texture>("now darker", 32, 32);
  darker(now)(*now_darker);
  // Drops the two reference paintings from the count.
  paints = 0;

  // A switch for the whole program, turned on before the paint_later calls so that they go to the
  // workers, and turned off again below for the tests that follow.
  engine::Texture::paint_ahead(true);
  std::vector<engine::TextureRef> sources, darkened;
  for (int i = 0; i < 8; ++i) {
    sources.push_back(std::make_shared<engine::Texture>("source", 32, 32));
    sources.back()->paint_later(gradient);
    darkened.push_back(std::make_shared<engine::Texture>("darker", 32, 32));
    darkened.back()->paint_later(darker(sources.back()));
  }
  // Read in the reverse order, so that some are read before a worker has
  // started them and some while it paints them.
  for (int i = 7; i >= 0; --i) {
    // The darkened texture is read before its source, so its painter may be the first to need that
    // source.
    EXPECT_EQ(darkened[static_cast<std::size_t>(i)]->painted(), now_darker->pixels);
    EXPECT_EQ(sources[static_cast<std::size_t>(i)]->painted(), now->pixels);
  }
  engine::Texture::paint_ahead(false);
  // Eight sources and eight darkened copies. A source painted both by a worker and by a reader
  // would push the count above 16.
  EXPECT_EQ(paints.load(), 16) << "each painted once";
}

TEST(MadeWhenNeeded, ClipsKnowTheirLengthAndAreMadeOnceWhenFirstHeard) {
  int makes = 0;
  auto clip_of = [&makes] {
    auto c = std::make_shared<engine::AudioClip>();
    c->sample_rate = 1000;
    // The length comes from the frame count, 500 / 1000 = 0.5 s, so it can be asked for without
    // making any samples.
    c->frames = 500;
    c->make = [&makes] {
      ++makes;
      std::vector<std::int16_t> s(500);
      // The largest value is 499 * 7 = 3493, well within 16 bits.
      for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::int16_t>(i * 7);
      return s;
    };
    return c;
  };
  const auto lazy = clip_of();
  EXPECT_FLOAT_EQ(lazy->length(), 0.5f);
  EXPECT_EQ(makes, 0);
  const std::vector<std::int16_t> heard = lazy->pcm();
  EXPECT_EQ(lazy->pcm().size(), 500u);
  EXPECT_EQ(makes, 1);
  EXPECT_FLOAT_EQ(lazy->length(), 0.5f);

  const auto ahead = clip_of();
  ahead->prepare();  // on a worker thread
  // Asking straight after prepare() must still give the complete samples, and must not make them a
  // second time: one make for each of the two clips gives 2.
  EXPECT_EQ(ahead->pcm(), heard);
  EXPECT_EQ(makes, 2);
}

TEST(Particles, EmissionFollowsTheRate) {
  engine::World world;
  world.install_service<engine::ParticleSystem>(std::make_unique<engine::ParticleSystem>(world));
  auto& exhaust = world.scene().create("exhaust").add_component<engine::ParticleEmitter>();
  // Longer than the two seconds simulated, so no particle dies during the test.
  exhaust.lifetime = 10.0f;
  exhaust.emission().rate_over_time = 20.0f;
  for (int i = 0; i < 60; ++i) world.run_frame();
  // Sixty frames are one second, so a rate of 20 gives 20 particles; the tolerance allows for one
  // falling just before or after the last frame.
  EXPECT_NEAR(static_cast<double>(exhaust.emitted()), 20.0, 1.0);
  exhaust.emission().rate_over_time = 1.0f;
  for (int i = 0; i < 60; ++i) world.run_frame();
  // The second at the new rate adds one to the running total. Working the total out again from the
  // new rate would give about 2.
  EXPECT_NEAR(static_cast<double>(exhaust.emitted()), 21.0, 1.0);
}

}  // namespace
