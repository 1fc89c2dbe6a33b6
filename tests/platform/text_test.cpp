// Text: DejaVu Sans measured, wrapped, aligned and rasterised at the size it
// is drawn.
#include "platform/text.h"
#include "platform/log.h"
#include "support/ui_fixture.h"

#include <algorithm>
#include <cmath>

namespace {

using engine::Font;
using engine::Vec2;
using engine::Vec4;
using ui_testing::UiFixture;

// The log is declared before the font because members are built in that order and the font's
// constructor is given the log.
struct FontTest : testing::Test {
  FontTest() { log.set_echo(false); }
  engine::Log log;
  Font font{engine::default_font_path(false), log};
};

TEST(Utf8, DecodesCharactersAndReplacesBrokenBytes) {
  struct Case {
    std::string_view in;
    std::u32string out;
  };
  // In the second case the lead byte C3 carries 3 and A9 carries 0x29, so the character is 3 * 64
  // + 41 = 233, which is U+00E9. A malformed sequence becomes one replacement character as a
  // whole, not one per byte. The literal with \xFF is split because a hex escape would otherwise
  // take the following b as another digit.
  const Case cases[] = {
      {"Ride", U"Ride"},
      {"caf\xC3\xA9", U"caf\u00E9"},
      {"\xE2\x82\xAC 5", U"\u20AC 5"},
      {"\xF0\x9F\x8F\x8D", U"\U0001F3CD"},
      {"a\xFF"
       "b",
       U"a\uFFFD"
       U"b"},
      {"\xC3", U"\uFFFD"},          // cut short
      {"\xC0\xAF", U"\uFFFD"},      // overlong
      {"\xED\xA0\x80", U"\uFFFD"},  // a surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(engine::decode_utf8(c.in), c.out) << c.in;
}

TEST_F(FontTest, MeasuresWithKerningAndScalesLinearly) {
  ASSERT_TRUE(font.loaded());
  // Negative kerning pulls the V under the slope of the A, so the pair measures less than its two
  // advances added up.
  EXPECT_LT(font.kerning(U'A', U'V', 40), 0.0f);
  EXPECT_LT(font.measure("AV", 40), font.advance(U'A', 40) + font.advance(U'V', 40));
  EXPECT_FLOAT_EQ(font.measure("Moto Ridge", 80), 2 * font.measure("Moto Ridge", 40));
  EXPECT_GT(font.measure("WWW", 20), font.measure("iii", 20));
  EXPECT_NEAR(font.line_height(100), 116.4f, 0.1f);  // DejaVu's ascent plus descent
}

TEST_F(FontTest, WrapsAtWordsAndBreaksWordsLongerThanTheWidth) {
  const std::string text = "the quick brown fox jumps over the lazy dog";
  const auto lines = font.break_lines(text, 20, 150);
  ASSERT_GT(lines.size(), 2u);
  std::u32string joined;
  for (const auto& l : lines) {
    EXPECT_LE(l.width, 150.0f);
    EXPECT_FLOAT_EQ(l.width, font.measure(l.text, 20));
    // A wrapped line does not carry the space it was broken at, so one space is put back between
    // lines before comparing with the original text.
    joined += (joined.empty() ? U"" : U" ") + l.text;
  }
  EXPECT_EQ(joined, engine::decode_utf8(text));

  // A word wider than the line is cut between characters, nothing lost.
  const auto pieces = font.break_lines("Supercalifragilistic", 20, 60);
  ASSERT_GT(pieces.size(), 2u);
  std::u32string word;
  for (const auto& p : pieces) {
    EXPECT_LE(p.width, 60.0f);
    // An empty piece would mean a break that used up no characters.
    EXPECT_FALSE(p.text.empty());
    word += p.text;
  }
  EXPECT_EQ(word, U"Supercalifragilistic");

  // Line breaks are kept with or without wrapping; empty text has no lines.
  EXPECT_EQ(font.break_lines("one\n\nthree", 20, 0).size(), 3u);
  // The width of 0 above turns wrapping off, and the blank line between its two breaks counts as a
  // line. Here 1000 is wide enough that only the line break splits the text.
  EXPECT_EQ(font.break_lines("one two\nthree", 20, 1000).size(), 2u);
  EXPECT_TRUE(font.break_lines("", 20, 100).empty());
}

TEST(FontFile, MissingFileIsOneLogLineAndDrawsNothing) {
  testing_support::HeadlessWorld hw;
  engine::World& world = hw.world();
  world.ui().set_font_files("/nonexistent/Sans.ttf", "/nonexistent/Sans-Bold.ttf");
  world.renderer().set_collect_overlay(true);
  engine::Object& canvas = world.scene().create("Canvas");
  canvas.add_component<engine::UiCanvas>();
  engine::Object& label = world.scene().create("Label", &canvas);
  label.add_component<engine::UiRect>().place({0.5f, 0.5f}, {400, 100});
  auto& text = label.add_component<engine::UiText>();
  text.text = "You crashed";
  text.wrap = true;
  // Several frames, so that a font which was tried again on each of them would show up as more
  // than one error below.
  hw.frames(5);
  EXPECT_FALSE(world.ui().font().loaded());
  EXPECT_EQ(world.renderer().overlay().quads.size(), 0u);
  EXPECT_EQ(text.preferred_height(), 0.0f);
  EXPECT_EQ(world.log().count(engine::LogLevel::error), 1u);
  EXPECT_TRUE(world.log().contains("font \"/nonexistent/Sans.ttf\" cannot be read"));
}

// --- Labels on a canvas ----------------------------------------------------------

struct LabelTest : UiFixture {
  // The counter gives each label its own object name. All of them are centred on the canvas, so
  // several labels in one test lie on top of each other.
  engine::UiText& label(const std::string& text, Vec2 size, float font_size = 40) {
    auto& o = rect("Label" + std::to_string(++count), {0.5f, 0.5f}, size);
    auto& t = o.add_component<engine::UiText>();
    t.text = text;
    t.font_size = font_size;
    return t;
  }
  // Bounds of the glyph quads of the last frame, in window pixels.
  engine::UiBox drawn() {
    // Starts inside out so that the first quad sets both corners. With no quads the minimum stays
    // above the maximum.
    engine::UiBox b{Vec2(1e9f), Vec2(-1e9f)};
    for (const auto& q : quads()) {
      b.min = glm::min(b.min, q.min);
      b.max = glm::max(b.max, q.max);
    }
    return b;
  }
  int count = 0;
};

TEST_F(LabelTest, LongerTextWrapsToMoreLinesAndATallerPreferredHeight) {
  auto& short_text = label("Level complete", {300, 100}, 28);
  auto& long_text = label("Level complete! Your best time is saved and the next level is open.", {300, 100}, 28);
  short_text.wrap = long_text.wrap = true;
  EXPECT_EQ(short_text.lines().size(), 1u);
  EXPECT_GT(long_text.lines().size(), 2u);
  EXPECT_GT(long_text.preferred_height(), short_text.preferred_height() * 2);
  EXPECT_FLOAT_EQ(long_text.preferred_height(), long_text.height_of_lines(long_text.lines().size()));
  // The preferred width ignores wrapping, while the preferred height follows the wrapped lines.
  EXPECT_GT(long_text.preferred_width(), 300.0f);  // on one line it would be wider than the box

  // A wider box takes fewer lines, at once.
  long_text.object().get_component<engine::UiRect>()->set_width(900);
  EXPECT_EQ(long_text.lines().size(), 2u);
}

TEST_F(LabelTest, NineAlignmentsPlaceTheTextInItsBox) {
  // The box is (440, 260) to (840, 460) on the 1280x720 canvas.
  auto& t = label("Ride", {400, 200});
  const float slack = 12;  // side bearings, and the line's room above capitals and below the baseline
  for (int a = 0; a < 9; ++a) {
    SCOPED_TRACE(a);
    // The value counts through the rows: a % 3 is the column and a / 3 the row. For example 5 is
    // column 2 and row 1, so the right edge is expected near 840 and the vertical centre near 360.
    t.align = static_cast<engine::TextAlign>(a);
    hw.frames(1);
    const engine::UiBox b = drawn();
    switch (a % 3) {
      case 0: EXPECT_NEAR(b.min.x, 440, slack / 2); break;
      case 1: EXPECT_NEAR(b.centre().x, 640, 2); break;
      case 2: EXPECT_NEAR(b.max.x, 840, slack / 2); break;
    }
    switch (a / 3) {
      case 0:
        EXPECT_NEAR(b.min.y, 260, slack);
        EXPECT_GT(b.min.y, 260);
        break;
      case 1: EXPECT_NEAR(b.centre().y, 360, 4); break;
      case 2:
        EXPECT_NEAR(b.max.y, 460, slack);
        EXPECT_LT(b.max.y, 460);
        break;
    }
  }
}

TEST_F(LabelTest, TruncateCutsLinesThatDoNotFitOverflowRunsPast) {
  engine::Log quiet;
  quiet.set_echo(false);
  const float line = Font(engine::default_font_path(false), quiet).line_height(28);
  // Two and a half lines of height leave room for two whole lines and cut through the third.
  auto& t = label("one two three four five six seven eight nine ten eleven twelve", {200, 2.5f * line}, 28);
  t.wrap = true;
  t.align = engine::TextAlign::upper_left;
  // The box is centred on y = 360, and half of its 2.5 lines is 1.25 lines.
  const float bottom = 360 + 1.25f * line;
  ASSERT_GT(t.lines().size(), 3u);

  hw.frames(1);
  // At least four lines run down from the top, so the last one ends more than a line below an edge
  // that lies at 2.5 lines.
  EXPECT_GT(drawn().max.y, bottom + line);  // overflow: every line, past the box
  t.overflow = false;
  hw.frames(1);
  const engine::UiBox cut = drawn();
  EXPECT_LE(cut.max.y, bottom);
  EXPECT_GT(cut.size().y, line);  // two whole lines are left, not one
}

TEST_F(LabelTest, GlyphsAreRasterisedAtTheSizeTheyAreDrawn) {
  auto& t = label("H", {200, 100}, 20);
  hw.frames(1);
  ASSERT_EQ(quads().size(), 1u);
  const float small = quads()[0].max.y - quads()[0].min.y;
  set_window(1920, 1080);
  hw.frames(1);
  ASSERT_EQ(quads().size(), 1u);
  const auto& q = quads()[0];
  // The window grows from 720 to 1080 pixels in height, a factor of 1.5. The tolerance leaves room
  // for glyph bitmaps being whole pixels in size.
  EXPECT_NEAR((q.max.y - q.min.y) / small, 1.5f, 0.1f);
  // One texel per pixel: crisp, not stretched.
  const auto& atlas = *q.texture;
  // Texture coordinates are fractions of the atlas, so multiplying by its size gives texels, which
  // must equal the quad's size in pixels.
  EXPECT_FLOAT_EQ((q.uv_max.x - q.uv_min.x) * static_cast<float>(atlas.width), q.max.x - q.min.x);
  EXPECT_FLOAT_EQ((q.uv_max.y - q.uv_min.y) * static_cast<float>(atlas.height), q.max.y - q.min.y);

  // Drawing the same text again rasterises nothing; new characters do.
  const auto version = atlas.version;
  hw.frames(3);
  EXPECT_EQ(atlas.version, version);
  t.text = "Hq";
  hw.frames(1);
  EXPECT_GT(atlas.version, version);
}

TEST_F(LabelTest, AtlasThatGrowsMidFrameLeavesNoStaleCoordinates) {
  // Enough glyphs to outgrow the first atlas page once, part-way through a label.
  for (int size = 40; size <= 100; size += 20)
    label("ABCDEFGHIJKLMNOPQRSTUVWXYZ", {4000, 400}, static_cast<float>(size));
  // Read before the first frame. The four labels, at sizes 40, 60, 80 and 100, then ask for 26
  // glyphs each.
  const auto epoch = ui.font().atlas_epoch();
  hw.frames(1);
  EXPECT_GT(ui.font().atlas_epoch(), epoch);
  const auto& atlas = *ui.font().atlas();
  EXPECT_GT(atlas.height, 256);
  ASSERT_FALSE(quads().empty());
  for (const auto& q : quads()) {
    // Coordinates computed for the old height would fail here: 40 texels of a 256-high page are
    // 0.15625, which on a page grown to 512 would come to 80 texels for a quad 40 pixels high.
    ASSERT_NEAR((q.uv_max.y - q.uv_min.y) * static_cast<float>(atlas.height), q.max.y - q.min.y, 1e-3f);
    ASSERT_LE(q.uv_max.y, 1.0f);
  }
}

TEST_F(LabelTest, ShadowIsDrawnFirstOffsetInItsColour) {
  set_window(1920, 1080);
  auto& t = label("GO", {200, 100});
  hw.frames(1);
  // A copy, because the next frame's quads are compared with these.
  const std::vector<engine::OverlayQuad> plain = quads();
  t.shadow = {0, 0, 0, 0.5f};
  t.color = {1, 0.8f, 0, 1};
  hw.frames(1);
  // The whole shadow comes before the whole text. For "GO" quads 0 and 1 are the shadow and 2 and
  // 3 the letters, so no shadow covers a neighbouring letter.
  ASSERT_EQ(quads().size(), 2 * plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(quads()[i].min, plain[i].min + Vec2(3, 3));  // 2 canvas units at 1.5 pixels each
    EXPECT_EQ(quads()[i].color, Vec4(0, 0, 0, 0.5f));
    EXPECT_EQ(quads()[plain.size() + i].min, plain[i].min);
    EXPECT_EQ(quads()[plain.size() + i].color, t.color);
  }
}

}  // namespace
