// What the GL renderer puts on screen, read back from the frame and from
// screenshot files. Needs a display; skips without one.
#include "support/demo_scene.h"
#include "support/temp_dir.h"
#include "support/windowed_world.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <cmath>

namespace {

using engine::FrameImage;
using engine::Vec3;
using engine::Vec4;
using testing_support::WindowedWorld;

#define SKIP_WITHOUT_DISPLAY() \
  if (!testing_support::display_available()) GTEST_SKIP() << "no display (scripts/test starts Xvfb)"

glm::ivec4 byte_color(Vec4 c) { return glm::ivec4(glm::round(glm::clamp(c, 0.0f, 1.0f) * 255.0f)); }

::testing::AssertionResult near_color(glm::ivec4 got, glm::ivec4 want, int tolerance) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(got[i] - want[i]) > tolerance)
      return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                           << want.r << ", " << want.g << ", " << want.b << ") within " << tolerance;
  }
  return ::testing::AssertionSuccess();
}

// Where a world point lands on screen, in pixels from the top left.
glm::ivec2 on_screen(engine::World& world, Vec3 p) {
  engine::Renderer& r = world.renderer();
  const glm::ivec2 size = r.viewport();
  const engine::Camera& camera = *r.main_camera();
  const Vec4 clip =
      camera.projection(static_cast<float>(size.x) / static_cast<float>(size.y)) * camera.view() * Vec4(p, 1.0f);
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return {static_cast<int>((ndc.x * 0.5f + 0.5f) * static_cast<float>(size.x)),
          static_cast<int>((0.5f - ndc.y * 0.5f) * static_cast<float>(size.y))};
}

FrameImage read_png(const std::filesystem::path& path) {
  FrameImage image;
  int channels = 0;
  stbi_uc* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 4);
  if (!data) return image;
  image.rgba.assign(data, data + static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
  stbi_image_free(data);
  return image;
}

bool green_dominant(glm::ivec4 c) { return c.g > c.r + 30 && c.g > c.b + 30; }

// Both APIs draw the same pictures.
class Rendering : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_DISPLAY();
    w_ = std::make_unique<WindowedWorld>(GetParam());
    ASSERT_TRUE(w_->ok());
  }
  engine::World& world() { return w_->world(); }
  FrameImage frame_after(int frames) {
    w_->frames(frames);
    return w_->renderer().read_last_frame();
  }
  std::unique_ptr<WindowedWorld> w_;
};

INSTANTIATE_TEST_SUITE_P(Api, Rendering, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGlEs30" : "OpenGl33Core"; });

TEST_P(Rendering, ScreenshotShowsSkyAboveGroundAndTheBoxInView) {
  const auto scene = testing_support::build_demo_scene(world());
  testing_support::TempDir dir;
  w_->frames(2);
  ASSERT_TRUE(world().renderer().request_screenshot(dir / "shot.png"));
  w_->frames(1);
  EXPECT_TRUE(world().log().contains("screenshot written to"));
  const FrameImage shot = read_png(dir / "shot.png");
  ASSERT_EQ(shot.width, 1280);
  ASSERT_EQ(shot.height, 720);

  // The sky's top colour at the top, blending towards the horizon colour.
  EXPECT_TRUE(near_color(shot.at(640, 2), byte_color(testing_support::DemoScene::kSkyTop), 4));
  const glm::ivec4 lower_sky = shot.at(640, 250);
  EXPECT_GT(lower_sky.r, shot.at(640, 2).r + 40);
  // The lit, textured ground along the bottom.
  for (int x : {100, 640, 1180}) EXPECT_TRUE(green_dominant(shot.at(x, 700))) << "x " << x;
  // The unlit red box where the camera looks, in its own colour.
  const glm::ivec2 box = on_screen(world(), scene.red_box->position());
  EXPECT_NEAR(box.x, 640, 2);
  EXPECT_TRUE(near_color(shot.at(box.x, box.y), byte_color(testing_support::DemoScene::kRed), 3));
  EXPECT_EQ(world().log().count(engine::LogLevel::error), 0u);
}

// Without multisampling the game draws its frame straight into the window
// instead of copying one of its own there: the picture is the same (the
// screenshot is read before the window shows it), and a read-back after the
// window showed it is refused, not made up.
TEST_P(Rendering, AFrameDrawnStraightIntoTheWindowLooksAsACopiedOne) {
  auto shot_of = [](WindowedWorld& w, const std::filesystem::path& path) {
    const auto scene = testing_support::build_demo_scene(w.world());
    w.frames(2);
    w->renderer().request_screenshot(path);
    w.frames(1);
    return read_png(path);
  };
  testing_support::TempDir dir;
  const FrameImage copied = shot_of(*w_, dir / "copied.png");
  w_.reset();
  const engine::GlRendererSettings straight{.msaa_samples = 1, .keep_frames = false};
  WindowedWorld w(GetParam(), straight);
  ASSERT_TRUE(w.ok());
  const FrameImage direct = shot_of(w, dir / "direct.png");
  ASSERT_EQ(direct.width, copied.width);
  ASSERT_EQ(direct.height, copied.height);
  ASSERT_EQ(copied.rgba.size(), direct.rgba.size());
  std::size_t off = 0;
  for (std::size_t i = 0; i < copied.rgba.size(); ++i) off += std::abs(copied.rgba[i] - direct.rgba[i]) > 2 ? 1 : 0;
  EXPECT_LT(off, copied.rgba.size() / 1000) << "channels off by more than 2";
  EXPECT_EQ(w->log().count(engine::LogLevel::error), 0u);
  EXPECT_TRUE(w.renderer().read_last_frame().rgba.empty());
  EXPECT_TRUE(w->log().contains("nothing to read back"));
}

TEST_P(Rendering, SunLightsFrontFacesAndShadowsWhatIsBehind) {
  using namespace engine;
  engine::Scene& scene = world().scene();
  Object& camera = scene.create("Camera");
  camera.set_position(Vec3(0.0f, 2.0f, -12.0f));
  camera.add_component<Camera>();
  // The sun shines from behind the camera, a little from the left.
  Object& sun = scene.create("Sun");
  sun.set_euler_degrees(Vec3(0.0f, 30.0f, 0.0f));
  sun.add_component<Light>();
  auto white = std::make_shared<Material>("White", Vec4(1.0f));
  Object& wall = scene.create("Wall");
  wall.set_position(Vec3(0.0f, 2.0f, 5.0f));
  wall.set_local_scale(Vec3(-1.0f, 1.0f, 1.0f));  // mirrored, as scenery often is
  wall.add_component<MeshRenderer>(meshes::box(Vec3(30.0f, 12.0f, 0.2f)), white);
  Object& post = scene.create("Post");
  post.set_position(Vec3(-1.0f, 2.0f, 1.0f));
  post.add_component<MeshRenderer>(meshes::box(Vec3(1.0f, 8.0f, 1.0f)), white);

  const FrameImage frame = frame_after(2);
  // A wall facing the sun is lit fully; seen from behind (culling the wrong
  // faces, or forgetting that a mirror turns them over) it would show
  // ambient light only.
  const glm::ivec2 lit = on_screen(world(), Vec3(-6.0f, 2.0f, 4.9f));
  EXPECT_GT(frame.at(lit.x, lit.y).r, 240);
  // The post's shadow falls on the wall along the sun's direction.
  const Vec3 towards_wall = sun.forward() * ((4.9f - 1.0f) / sun.forward().z);
  const glm::ivec2 shade = on_screen(world(), post.position() + towards_wall);
  const glm::ivec2 post_px = on_screen(world(), post.position() + Vec3(0.0f, 0.0f, -0.5f));
  ASSERT_GT(shade.x, post_px.x + 20) << "the shadow should show beside the post";
  EXPECT_LT(frame.at(shade.x, shade.y).r, frame.at(lit.x, lit.y).r * 3 / 4);
}

TEST_P(Rendering, SharedMaterialAndTextureChangesReachEveryUser) {
  using namespace engine;
  const auto scene = testing_support::build_demo_scene(world());
  const glm::ivec2 crate0 = on_screen(world(), world().scene().find("Crate0")->position() + Vec3(0, 0, -0.75f));
  const glm::ivec2 crate1 = on_screen(world(), world().scene().find("Crate1")->position() + Vec3(0, 0, -0.75f));
  const glm::ivec2 ground = on_screen(world(), Vec3(0.0f, 0.0f, -5.0f));
  const FrameImage before = frame_after(2);

  scene.crate->set_color(Vec4(0.1f, 0.2f, 1.0f, 1.0f));
  scene.crate->set_main_texture(nullptr);
  const FrameImage blue = frame_after(1);
  for (const glm::ivec2 p : {crate0, crate1}) {
    EXPECT_GT(blue.at(p.x, p.y).b, blue.at(p.x, p.y).r + 60) << p.x << "," << p.y;
    EXPECT_GT(blue.at(p.x, p.y).b, before.at(p.x, p.y).b + 60) << p.x << "," << p.y;
  }
  EXPECT_TRUE(near_color(blue.at(ground.x, ground.y), before.at(ground.x, ground.y), 2));

  // A texture drawn once and then repainted shows its new pixels.
  scene.crate->set_color(Vec4(1.0f));
  auto paint = textures::solid("paint", Vec4(1.0f, 1.0f, 0.0f, 1.0f));
  scene.crate->set_main_texture(paint);
  const FrameImage yellow = frame_after(1);
  EXPECT_LT(yellow.at(crate0.x, crate0.y).b + 80, yellow.at(crate0.x, crate0.y).g);
  for (int y = 0; y < paint->height; ++y)
    for (int x = 0; x < paint->width; ++x) paint->set_pixel(x, y, Vec4(1.0f, 0.0f, 1.0f, 1.0f));
  paint->touch();
  const FrameImage magenta = frame_after(1);
  for (const glm::ivec2 p : {crate0, crate1}) {
    EXPECT_GT(magenta.at(p.x, p.y).b, magenta.at(p.x, p.y).g + 80) << p.x << "," << p.y;
  }
}

// Adds the overlay quads every frame, as the UI does.
class OverlayPainter : public engine::Component {
 public:
  std::vector<engine::OverlayQuad> quads;
  void late_update() override {
    for (const auto& q : quads) world().renderer().overlay().add(q);
  }
};

engine::OverlayQuad quad(glm::vec2 min, glm::vec2 max, Vec4 color) {
  engine::OverlayQuad q;
  q.min = min;
  q.max = max;
  q.color = color;
  return q;
}

TEST_P(Rendering, OverlayQuadsDrawOverTheSceneInOrder) {
  testing_support::build_demo_scene(world());
  auto& painter = world().scene().create("Painter").add_component<OverlayPainter>();
  const FrameImage scene_only = frame_after(2);

  painter.quads.push_back(quad({100, 100}, {300, 300}, Vec4(1, 0, 0, 1)));
  painter.quads.push_back(quad({200, 200}, {400, 400}, Vec4(0, 1, 0, 1)));  // later: on top
  painter.quads.push_back(quad({900, 100}, {1000, 150}, Vec4(1, 1, 1, 0.5f)));
  auto clipped = quad({500, 100}, {700, 200}, Vec4(0, 0, 1, 1));
  clipped.clip_min = {550, 0};
  clipped.clip_max = {650, 720};
  painter.quads.push_back(clipped);
  // Four texel columns, black and white; the clip keeps the right half and
  // must keep showing the texels that were there.
  auto stripes = std::make_shared<engine::Texture>("stripes", 4, 1);
  stripes->smooth = false;
  for (int x = 0; x < 4; ++x) stripes->set_pixel(x, 0, x % 2 ? Vec4(1) : Vec4(0, 0, 0, 1));
  auto striped = quad({800, 450}, {1000, 550}, Vec4(1));
  striped.texture = stripes;
  striped.clip_min = {900, 0};
  striped.clip_max = {1280, 720};
  painter.quads.push_back(striped);

  const FrameImage f = frame_after(1);
  EXPECT_TRUE(near_color(f.at(150, 150), {255, 0, 0, 255}, 1));
  EXPECT_TRUE(near_color(f.at(250, 250), {0, 255, 0, 255}, 1));
  EXPECT_TRUE(near_color(f.at(350, 350), {0, 255, 0, 255}, 1));
  const glm::ivec4 sky = scene_only.at(950, 125);
  EXPECT_TRUE(near_color(f.at(950, 125), (sky + glm::ivec4(255)) / 2, 3));
  EXPECT_TRUE(near_color(f.at(520, 150), scene_only.at(520, 150), 2));
  EXPECT_TRUE(near_color(f.at(600, 150), {0, 0, 255, 255}, 1));
  EXPECT_TRUE(near_color(f.at(850, 500), scene_only.at(850, 500), 2));
  // Cut, not squeezed: squeezing all four columns into what is left would
  // swap these two.
  EXPECT_TRUE(near_color(f.at(935, 500), {0, 0, 0, 255}, 1));
  EXPECT_TRUE(near_color(f.at(960, 500), {255, 255, 255, 255}, 1));
}

TEST_P(Rendering, ParticlesShowAsSoftDotsFacingTheCamera) {
  using namespace engine;
  testing_support::build_demo_scene(world());
  Object& puff = world().scene().create("Puff");
  puff.set_position(Vec3(-3.0f, 4.0f, -2.0f));  // against the sky
  auto& e = puff.add_component<ParticleEmitter>();
  e.start_speed = 0.0f;
  e.spread = 0.0f;
  e.start_size = e.end_size = 1.0f;
  e.start_color = e.end_color = Vec4(1.0f, 0.0f, 1.0f, 1.0f);
  e.lifetime = 10.0f;
  e.emission().rate_over_time = 30.0f;
  const FrameImage f = frame_after(10);
  const glm::ivec2 centre = on_screen(world(), puff.position());
  EXPECT_TRUE(near_color(f.at(centre.x, centre.y), {255, 0, 255, 255}, 12));
  // Soft: at the dot's edge the sky shows through.
  const glm::ivec2 edge = on_screen(world(), puff.position() + Vec3(0.47f, 0.0f, 0.0f));
  EXPECT_GT(f.at(edge.x, edge.y).g, 100);
}

TEST_P(Rendering, FogCoversDistantMeshesButNotTheSky) {
  const auto scene = testing_support::build_demo_scene(world());
  world().renderer().set_fog(Vec4(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
  const FrameImage f = frame_after(2);
  const glm::ivec2 box = on_screen(world(), scene.red_box->position());
  EXPECT_TRUE(near_color(f.at(box.x, box.y), {255, 255, 255, 255}, 1));
  EXPECT_TRUE(near_color(f.at(640, 2), byte_color(testing_support::DemoScene::kSkyTop), 4));
}

TEST(RenderingGpuData, LetGoMeshesAndTexturesLeaveTheGpu) {
  SKIP_WITHOUT_DISPLAY();
  using namespace engine;
  WindowedWorld w;
  ASSERT_TRUE(w.ok());
  testing_support::build_demo_scene(w.world());
  w.frames(3);  // everything of the course drawn once, the first smoke puffs too
  const RenderStats baseline = w.renderer().stats();
  std::vector<Object*> extra;
  for (int i = 0; i < 10; ++i) {
    auto material = std::make_shared<Material>("m", Vec4(1.0f));
    material->set_main_texture(textures::solid("t", Vec4(0.5f)));
    Object& o = w->scene().create("Extra");
    o.set_position(Vec3(static_cast<float>(i) - 5.0f, 1.0f, 0.0f));
    o.add_component<MeshRenderer>(meshes::sphere(0.3f), material);
    extra.push_back(&o);
  }
  w.frames(1);
  EXPECT_EQ(w.renderer().stats().gpu_meshes, baseline.gpu_meshes + 10);
  EXPECT_EQ(w.renderer().stats().gpu_textures, baseline.gpu_textures + 10);
  EXPECT_EQ(w.renderer().stats().gpu_materials, baseline.gpu_materials + 10);
  for (Object* o : extra) w->scene().destroy(*o);
  w.frames(61);
  EXPECT_EQ(w.renderer().stats().gpu_meshes, baseline.gpu_meshes);
  EXPECT_EQ(w.renderer().stats().gpu_textures, baseline.gpu_textures);
  EXPECT_EQ(w.renderer().stats().gpu_materials, baseline.gpu_materials);
}

}  // namespace
