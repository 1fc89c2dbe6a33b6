/*
 * Builds and updates the UI objects that show banners and a full-screen ad, all under one canvas
 * that is created on first use. Showing anything goes through canvas(), then a builder that reuses
 * what already exists, then refresh(), which switches the canvas on or off and fits it to the
 * screen. Clicks leave through the on_ callbacks, which are tested when the click comes, so they
 * may be set or changed after the objects are built. Each object is held through a reference that
 * is checked before use and rebuilt when it is gone.
 */
#include "platform/sim_ads/ad_layer.h"

#include "platform/input.h"
#include "platform/sim_ads/sim_ads.h"
#include "platform/ui.h"
#include "platform/window.h"
#include "platform/world.h"

#include <algorithm>
#include <cmath>

namespace engine::sim_ads {
namespace {

constexpr Vec4 kBadge{0.98f, 0.80f, 0.18f, 1.0f};
constexpr Vec4 kInk{0.08f, 0.09f, 0.12f, 1.0f};
constexpr Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Vec4 kDim{0.78f, 0.82f, 0.88f, 1.0f};

// Every object of the layer gets its UiRect here, which is why callers use get_component<UiRect>()
// without a null check.
Object& node(World& world, std::string_view name, Object& parent) {
  Object& o = world.scene().create(name, &parent);
  o.add_component<UiRect>();
  return o;
}

// Returns the component so that callers can set what the parameters leave out, such as alignment
// or a shadow.
UiText& text(Object& o, std::string_view s, float size, Vec4 color, bool bold = false) {
  auto& t = o.add_component<UiText>();
  t.text = std::string(s);
  t.font_size = size;
  t.color = color;
  t.bold = bold;
  t.wrap = true;
  return t;
}

UiText& label(World& world, Object& parent, std::string_view name, std::string_view s, float size, Vec4 color,
              bool bold = false) {
  Object& o = node(world, name, parent);
  o.get_component<UiRect>()->stretch();
  return text(o, s, size, color, bold);
}

// A button of one label, named for scripts and shown or hidden by the layer.
Object& button(World& world, Object& parent, std::string_view name, std::string_view caption, Vec2 anchor, Vec2 size,
               Vec2 offset, float font_size, std::function<void()> click) {
  Object& o = node(world, name, parent);
  o.get_component<UiRect>()->place(anchor, size, offset);
  o.add_component<UiImage>().color = {1.0f, 1.0f, 1.0f, 0.9f};
  auto& b = o.add_component<UiButton>();
  b.cancel = true;  // Escape and the gamepad's B press it
  b.on_click.add(std::move(click));
  label(world, o, "Text", caption, font_size, kInk, true).align = TextAlign::middle_center;
  return o;
}

// A banner's face: a band of colour with a darker rim, small enough to make
// at once and drawn stretched.
TextureRef banner_texture(int id) {
  constexpr int kW = 64, kH = 16;
  auto t = std::make_shared<Texture>("AdBanner" + std::to_string(id), kW, kH);
  t->repeat = false;
  const Vec4 from{0.10f, 0.50f, 0.56f, 1.0f};
  const Vec4 to{0.18f, 0.30f, 0.64f, 1.0f};
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const bool rim = x == 0 || y == 0 || x == kW - 1 || y == kH - 1;
      // x runs from 0 to 63, so dividing by 63 makes the first column exactly `from` and the last
      // exactly `to`.
      const Vec4 c = glm::mix(from, to, static_cast<float>(x) / (kW - 1));
      t->set_pixel(x, y, rim ? Vec4(Vec3(c) * 0.55f, 1.0f) : c);
    }
  }
  return t;
}

// The full-screen ad's picture: a warm diagonal, made once.
TextureRef creative_texture() {
  constexpr int kSize = 64;
  auto t = std::make_shared<Texture>("AdCreative", kSize, kSize);
  t->repeat = false;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // The largest x + y is 63 + 63 = 126, which is also 2 * 64 - 2, so k runs from 0 in one
      // corner to 1 in the opposite one.
      const float k = static_cast<float>(x + y) / (2 * kSize - 2);
      t->set_pixel(x, y, glm::mix(Vec4(0.93f, 0.42f, 0.20f, 1.0f), Vec4(0.55f, 0.16f, 0.52f, 1.0f), k));
    }
  }
  return t;
}

// y is 0 at the top and 1 at the bottom; show_banner() relies on this to tell which edge a banner
// hangs from.
Vec2 anchor_of(BannerPosition p) {
  switch (p) {
    case BannerPosition::top: return {0.5f, 0.0f};
    case BannerPosition::bottom: return {0.5f, 1.0f};
    case BannerPosition::top_left: return {0.0f, 0.0f};
    case BannerPosition::top_right: return {1.0f, 0.0f};
    case BannerPosition::bottom_left: return {0.0f, 1.0f};
    case BannerPosition::bottom_right: return {1.0f, 1.0f};
    case BannerPosition::center: return {0.5f, 0.5f};
  }
  // Reached only by a value outside the enumeration, which is treated like `top`.
  return {0.5f, 0.0f};
}

}  // namespace

// The queued call holds the world by reference, so the world must still exist when its queue runs.
void let_go_of_the_game(World& world) {
  // Through the main thread's queue: it runs after the window's events and
  // before the UI's pointer handling, so the UI sees the fingers go up.
  world.main_thread().post([&world] { world.input().release_all(); });
}

AdLayer::AdLayer(World& world) : world_(world) {}

AdLayer::~AdLayer() {
  // A network that goes before its world takes its canvas with it.
  if (Object* c = canvas_.get()) world_.scene().destroy(*c);
}

// Scales the screen so that its shorter side measures kScreenHeightDp in either orientation. A
// 1280x720 window is divided by 720 / kScreenHeightDp, which leaves the longer side 16/9 of the
// shorter. Without a window that same size is assumed, and the floor of 1 keeps a zero-sized
// window from causing a division by zero.
Vec2 AdLayer::screen_dp() const {
  const Vec2 px = world_.window() ? Vec2(world_.window()->size()) : Vec2(1280.0f, 720.0f);
  const float shorter = std::max(1.0f, std::min(px.x, px.y));
  return px / (shorter / static_cast<float>(SimAds::kScreenHeightDp));
}

// Returns the live canvas or builds a new one. Callers run it before touching banners_,
// fullscreen_ or the banner references, because a rebuild replaces or clears all of them. Banners
// shown on an earlier canvas come back only when show_banner() is called for them again.
Object& AdLayer::canvas() {
  if (Object* c = canvas_.get()) return *c;
  Object& c = world_.scene().create("AdNetwork");
  c.add_component<UiRect>();
  auto& canvas = c.add_component<UiCanvas>();
  canvas.sort_order = SimAds::kCanvasOrder;
  canvas.reference_resolution = screen_dp();
  world_.scene().keep_across_loads(c);
  Object& banners = node(world_, "Banners", c);
  banners.get_component<UiRect>()->stretch();
  canvas_ = &c;
  banners_ = &banners;
  // Makes fullscreen() build the ad again under the new canvas.
  fullscreen_ = nullptr;
  // Objects of an earlier canvas went with it; the textures stay good.
  for (auto& [id, b] : banner_objects_) b.object = b.label = b.collapse = nullptr;
  return c;
}

// Looks at the own active flag of the full-screen ad and of each banner, and keeps the canvas
// active only while one of them is set. The reference resolution follows the window size only
// while something is shown, so a resize during a quiet spell is caught up when the next ad opens.
void AdLayer::refresh() {
  Object* c = canvas_.get();
  if (!c) return;
  bool any = fullscreen_ && fullscreen_->active_self();
  for (const auto& [id, b] : banner_objects_) any = any || (b.object && b.object->active_self());
  if (any) {
    auto* canvas = c->get_component<UiCanvas>();
    const Vec2 dp = screen_dp();
    if (canvas->reference_resolution != dp) canvas->reference_resolution = dp;
  }
  if (c->active_self() != any) c->set_active(any);
}

// ---------------------------------------------------------------------------
// Banners

Object& AdLayer::banner_object(const BannerLook& look, Banner& b) {
  if (Object* o = b.object.get()) return *o;
  Object& o = node(world_, "AdBanner" + std::to_string(look.id), *banners_.get());
  // The texture lives in the banner's entry and not in the object, so it is made once per id and
  // survives a rebuilt canvas. remove_banner() drops the entry, and showing that id again then
  // makes and counts a new one.
  if (!b.texture) {
    b.texture = banner_texture(look.id);
    ++textures_made_;
  }
  o.add_component<UiImage>().texture = b.texture;
  // The click handler outlives this call, so it copies the id; `look` is only a reference to the
  // caller's data.
  const int id = look.id;
  o.add_component<UiPointerRelay>().add(PointerEvent::click, [this, id] {
    if (on_banner_click) on_banner_click(id);
  });
  Object& badge = node(world_, "Badge", o);
  badge.get_component<UiRect>()->place({0.0f, 0.0f}, {44.0f, 13.0f}, {3.0f, 3.0f});
  badge.add_component<UiImage>().color = kBadge;
  label(world_, badge, "Text", "Test Ad", 9.0f, kInk, true);
  b.label = &label(world_, o, "Label", look.caption, 14.0f, kWhite, true).object();
  b.object = &o;
  return o;
}

// Works for a first showing and for a change of an existing banner: position, size, caption and
// collapse button are all brought in line with `look` each time.
void AdLayer::show_banner(const BannerLook& look) {
  // Must come first: banner_object() dereferences banners_, which is set only once a canvas
  // exists.
  canvas();
  Banner& b = banner_objects_[look.id];
  Object& o = banner_object(look, b);
  const Vec2 anchor = anchor_of(look.position);
  o.get_component<UiRect>()->place(anchor, look.size);
  if (auto* t = b.label ? b.label->get_component<UiText>() : nullptr) {
    t->text = look.caption;
    // A banner 50 high gets a font size of 15; one 30 high would get 9 and is raised to 10, and
    // one 90 high would get 27 and is held at 18.
    t->font_size = std::clamp(look.size.y * 0.3f, 10.0f, 18.0f);
  }
  if (look.expanded && !b.collapse) {
    // Away from the edge the banner hangs from, so it stays on screen.
    const bool low = anchor.y >= 1.0f;
    b.collapse = &button(world_, o, "AdCollapse", "Collapse", {1.0f, low ? 0.0f : 1.0f}, {72.0f, 22.0f},
                         {-4.0f, low ? 4.0f : -4.0f}, 11.0f, [this, id = look.id] {
                           if (on_collapse) on_collapse(id);
                         });
    // button() turns `cancel` on for every button; here it is turned off again so that Escape or
    // the gamepad's B does not collapse a banner.
    b.collapse->get_component<UiButton>()->cancel = false;
    b.collapse->get_component<UiButton>()->navigable = false;
  } else if (!look.expanded && b.collapse) {
    world_.scene().destroy(*b.collapse.get());
    b.collapse = nullptr;
  }
  if (!o.active_self()) o.set_active(true);
  refresh();
}

// Keeps the object and its texture for the next show_banner(). The canvas itself stays as it is
// until refresh() next runs.
void AdLayer::hide_banner(int id) {
  auto it = banner_objects_.find(id);
  if (it == banner_objects_.end()) return;
  if (Object* o = it->second.object.get()) o->set_active(false);
}

// Forgets the banner entirely; an unknown id is ignored. The object is destroyed before the entry
// goes, since the entry holds the reference to it.
void AdLayer::remove_banner(int id) {
  auto it = banner_objects_.find(id);
  if (it == banner_objects_.end()) return;
  if (Object* o = it->second.object.get()) world_.scene().destroy(*o);
  banner_objects_.erase(it);
}

// ---------------------------------------------------------------------------
// The full-screen ad

Object& AdLayer::fullscreen() {
  // Asked for before fullscreen_ is tested, because building a new canvas clears that reference.
  Object& c = canvas();
  if (Object* f = fullscreen_.get()) return *f;
  // Built once, hidden and with its variable texts empty; open_fullscreen() fills them in. The
  // methods below find the parts by these names and paths and use the result unchecked, so
  // renaming or moving a part means changing the lookups too.
  Object& f = node(world_, "AdFullScreen", c);
  f.get_component<UiRect>()->stretch();
  f.add_component<UiImage>().color = {0.07f, 0.08f, 0.11f, 1.0f};
  f.add_component<UiPointerRelay>().add(PointerEvent::click, [this] {
    if (on_fullscreen_click) on_fullscreen_click();
  });

  Object& badge = node(world_, "AdBadge", f);
  badge.get_component<UiRect>()->place({0.0f, 0.0f}, {70.0f, 22.0f}, {14.0f, 14.0f});
  badge.add_component<UiImage>().color = kBadge;
  label(world_, badge, "Text", "Test Ad", 14.0f, kInk, true);

  if (!creative_) creative_ = creative_texture();
  Object& creative = node(world_, "AdCreative", f);
  creative.get_component<UiRect>()->place({0.5f, 0.5f}, {440.0f, 220.0f}, {0.0f, 6.0f});
  creative.add_component<UiImage>().texture = creative_;
  Object& title = node(world_, "AdTitle", creative);
  title.get_component<UiRect>()->place({0.5f, 0.0f}, {420.0f, 90.0f}, {0.0f, 40.0f}, Vec2(0.5f, 0.0f));
  text(title, "", 30.0f, kWhite, true).shadow = {0.0f, 0.0f, 0.0f, 0.5f};
  Object& detail = node(world_, "AdText", creative);
  detail.get_component<UiRect>()->place({0.5f, 1.0f}, {420.0f, 80.0f}, {0.0f, -14.0f}, Vec2(0.5f, 1.0f));
  text(detail, "", 13.0f, kWhite);

  Object& countdown = node(world_, "AdCountdown", f);
  countdown.get_component<UiRect>()->place({0.5f, 0.0f}, {360.0f, 30.0f}, {0.0f, 36.0f});
  text(countdown, "", 20.0f, kWhite, true);

  Object& close = button(world_, f, "AdClose", "\u00d7", {1.0f, 0.0f}, {36.0f, 36.0f}, {-12.0f, 12.0f}, 26.0f, [this] {
    if (on_close) on_close();
  });
  close.set_active(false);

  // Added last so that its stretched, opaque background lies over the rest of the ad while the
  // intro is shown.
  Object& intro = node(world_, "AdIntro", f);
  intro.get_component<UiRect>()->stretch();
  intro.add_component<UiImage>().color = {0.10f, 0.12f, 0.17f, 1.0f};
  Object& intro_title = node(world_, "AdIntroTitle", intro);
  intro_title.get_component<UiRect>()->place({0.5f, 0.5f}, {560.0f, 80.0f}, {0.0f, -60.0f});
  text(intro_title, "Watch a short ad to earn your reward?", 24.0f, kWhite, true);
  Object& intro_count = node(world_, "AdIntroCountdown", intro);
  intro_count.get_component<UiRect>()->place({0.5f, 0.5f}, {560.0f, 30.0f}, {0.0f, 0.0f});
  text(intro_count, "", 16.0f, kDim);
  button(world_, intro, "AdSkip", "Skip, no reward", {0.5f, 0.5f}, {170.0f, 36.0f}, {0.0f, 60.0f}, 15.0f, [this] {
    if (on_skip) on_skip();
  });
  intro.set_active(false);

  f.set_active(false);
  fullscreen_ = &f;
  return f;
}

// The objects are shared by successive ads, so everything the previous one may have changed is set
// again before the ad becomes visible.
void AdLayer::open_fullscreen(const FullScreenLook& look) {
  Object& f = fullscreen();
  f.find_child("AdCreative/AdTitle")->get_component<UiText>()->text = look.title;
  f.find_child("AdCreative/AdText")->get_component<UiText>()->text = look.detail;
  Object* countdown = f.find_child("AdCountdown");
  countdown->get_component<UiText>()->text.clear();
  countdown->set_active(look.countdown);
  // A previous ad may have left the close button showing; each ad starts without it until
  // set_close_visible() is called.
  f.find_child("AdClose")->set_active(false);
  f.find_child("AdIntro")->set_active(look.intro);
  f.set_sibling_index(f.parent()->child_count() - 1);  // above the banners
  f.set_active(true);
  refresh();
}

// Does nothing before the ad has been built. Text that has not changed is left alone, so it can be
// called repeatedly with the same value.
void AdLayer::set_countdown(std::string_view s) {
  if (Object* f = fullscreen_.get()) {
    UiText* t = f->find_child("AdCountdown")->get_component<UiText>();
    if (t->text != s) t->text = std::string(s);
  }
}

void AdLayer::set_close_visible(bool shown) {
  if (Object* f = fullscreen_.get()) {
    Object* close = f->find_child("AdClose");
    if (close->active_self() != shown) close->set_active(shown);
  }
}

// Switches the question page and its countdown together; the text is updated even when the page is
// being hidden.
void AdLayer::set_intro(bool shown, std::string_view countdown_text) {
  Object* f = fullscreen_.get();
  if (!f) return;
  Object* intro = f->find_child("AdIntro");
  if (intro->active_self() != shown) intro->set_active(shown);
  UiText* t = intro->find_child("AdIntroCountdown")->get_component<UiText>();
  if (t->text != countdown_text) t->text = std::string(countdown_text);
}

void AdLayer::close_fullscreen() {
  // Only hidden here: this runs inside the UI's pointer handling, which
  // still walks this frame's layout; the canvas goes off in refresh().
  if (Object* f = fullscreen_.get()) f->set_active(false);
}

}  // namespace engine::sim_ads
