/*
 * Turns UTF-8 text into measured lines and into glyph bitmaps packed in one texture per font. The
 * constructor reads the font once; if that fails, the loaded flag stays false, measures are zero
 * and glyph() gives null. Measuring scales font units by the asked size and never touches the
 * atlas. After construction only glyph() writes pixels: it fills rows from left to right, and
 * grows or empties the atlas when no room is left, moving the epoch so that callers take their
 * texture coordinates again.
 */
#include "platform/text.h"

#include "platform/log.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <unordered_map>

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr int kPadding = 1;  // blank pixels around each glyph, so filtering never bleeds

}  // namespace

// The lead byte tells how many continuation bytes follow, and each of those adds six bits. E2 82
// AC: E2 gives two extra bytes and the value 0x2, 82 makes it 0x82, AC makes it 0x20AC, the euro
// sign.
std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      extra = 1;
      cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2;
      cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3;
      cp = b0 & 0x07;
    } else {
      // A continuation byte with no lead, or a byte from F8 up, starts no sequence: it is replaced
      // alone.
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    bool good = true;
    for (int k = 1; k <= extra; ++k) {
      const std::size_t at = i + static_cast<std::size_t>(k);
      // The bounds test comes first, so a sequence cut off by the end of the text is not read past
      // it.
      if (at >= s.size() || (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80) {
        good = false;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(s[at]) & 0x3F);
    }
    if (!good) {
      out.push_back(kReplacement);
      // Skips the lead byte only, so a good character after a broken sequence is kept: C3 41 gives
      // U+FFFD and then "A".
      ++i;
      continue;
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // The sequence is well formed here, so all of it becomes one replacement: C0 80 decodes to 0,
    // below the 0x80 that two bytes must reach.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::filesystem::path default_font_path(bool bold) {
  return bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
              : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

struct Font::Data {
  Log* log = nullptr;
  // stb_truetype keeps a pointer into these bytes instead of copying them, so they must stay
  // unchanged for as long as `info` is used.
  std::vector<unsigned char> file;
  stbtt_fontinfo info{};
  bool loaded = false;
  float em = 0.0f;  // em height per font unit
  int ascent = 0;
  int descent = 0;
  int line_gap = 0;

  struct Metrics {
    int glyph = 0;
    int advance = 0;
  };
  // Looking glyphs and kerning pairs up in the font's tables is slow; text
  // is measured every time a label changes, so both are remembered.
  mutable std::unordered_map<char32_t, Metrics> metrics;
  mutable std::unordered_map<std::uint64_t, int> kerning;
  // By (glyph index, pixel size); blank glyphs are kept with a zero size.
  std::unordered_map<std::uint64_t, AtlasGlyph> glyphs;

  // Shelf packing: rows of glyphs, filled left to right.
  int shelf_y = 0;
  // Next free column of the open row. The row starts at shelf_y, and shelf_height is its tallest
  // glyph so far with padding, which decides where the next row begins.
  int shelf_x = 0;
  int shelf_height = 0;
  bool told_full = false;

  // The returned reference survives later insertions, as unordered_map does not move its elements.
  // A character the font lacks gets glyph 0, the font's missing-character glyph.
  const Metrics& metrics_of(char32_t c) const {
    auto it = metrics.find(c);
    if (it != metrics.end()) return it->second;
    Metrics m;
    m.glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
    int lsb = 0;
    stbtt_GetGlyphHMetrics(&info, m.glyph, &m.advance, &lsb);
    return metrics.emplace(c, m).first->second;
  }

  int kern(char32_t a, char32_t b) const {
    // The left character takes the upper half, so "AV" and "VA" are separate entries.
    const std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | b;
    auto it = kerning.find(key);
    if (it != kerning.end()) return it->second;
    const int k = stbtt_GetGlyphKernAdvance(&info, metrics_of(a).glyph, metrics_of(b).glyph);
    kerning.emplace(key, k);
    return k;
  }
};

Font::Font(std::filesystem::path path, Log& log) : data_(std::make_unique<Data>()), path_(std::move(path)) {
  // Ids are not reused, so a cache keyed on one cannot take a new font for a destroyed one at the
  // same address.
  static std::uint64_t next_id = 1;
  id_ = next_id++;
  data_->log = &log;
  // Made before the file is read, so atlas() has a texture even when loading fails.
  atlas_ = std::make_shared<Texture>("glyphs " + path_.filename().string(), kAtlasWidth, 256);
  // White everywhere, coverage in alpha: tinting by the text colour is then
  // a plain multiply, with no dark fringes where glyphs are filtered.
  for (std::size_t i = 3; i < atlas_->pixels.size(); i += 4) atlas_->pixels[i] = 0;
  atlas_->repeat = false;

  std::ifstream in(path_, std::ios::binary | std::ios::ate);
  // The stream was opened at its end, so the position is the file's size; -1 stands for a file
  // that did not open.
  const std::streamoff bytes = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (bytes > 0) {
    data_->file.resize(static_cast<std::size_t>(bytes));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(data_->file.data()), bytes);
  }
  if (bytes <= 0 || !in) {
    log.error("font \"{}\" cannot be read: text in it draws as nothing", path_.string());
    data_->file.clear();
    return;
  }
  // A font collection holds several fonts; index 0 takes the first. Data that is no font gives a
  // negative offset.
  const int offset = data_->file.empty() ? -1 : stbtt_GetFontOffsetForIndex(data_->file.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&data_->info, data_->file.data(), offset)) {
    log.error("font \"{}\" is not a TrueType font: text in it draws as nothing", path_.string());
    data_->file.clear();
    return;
  }
  data_->loaded = true;
  // The scale for an em of one pixel, so units * em * size is a length. With 2048 units per em, an
  // advance of 1024 at size 20 is 10.
  data_->em = stbtt_ScaleForMappingEmToPixels(&data_->info, 1.0f);
  stbtt_GetFontVMetrics(&data_->info, &data_->ascent, &data_->descent, &data_->line_gap);
}

Font::~Font() = default;

bool Font::loaded() const { return data_->loaded; }

std::size_t Font::glyph_count() const { return data_->glyphs.size(); }

float Font::ascent(float size) const { return static_cast<float>(data_->ascent) * data_->em * size; }

float Font::line_height(float size) const {
  // Descent is negative below the baseline, so subtracting it adds its depth: 1900 - (-480) is
  // 2380 units.
  return static_cast<float>(data_->ascent - data_->descent + data_->line_gap) * data_->em * size;
}

float Font::advance(char32_t c, float size) const {
  if (!data_->loaded) return 0.0f;
  return static_cast<float>(data_->metrics_of(c).advance) * data_->em * size;
}

float Font::kerning(char32_t left, char32_t right, float size) const {
  if (!data_->loaded) return 0.0f;
  return static_cast<float>(data_->kern(left, right)) * data_->em * size;
}

float Font::measure(std::u32string_view text, float size) const {
  if (!data_->loaded || text.empty()) return 0.0f;
  // Summed in whole font units and scaled once at the end, so rounding does not build up along the
  // line.
  int units = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    units += data_->metrics_of(text[i]).advance;
    if (i > 0) units += data_->kern(text[i - 1], text[i]);
  }
  return static_cast<float>(units) * data_->em * size;
}

std::vector<TextLine> Font::break_lines(std::string_view utf8, float size, float max_width) const {
  std::vector<TextLine> lines;
  if (utf8.empty()) return lines;
  const std::u32string text = decode_utf8(utf8);
  const bool wrap = max_width > 0.0f;
  // Widths a hair over the limit come from rounding, not from the text.
  const float limit = max_width + 1e-3f * std::max(1.0f, max_width);

  auto emit = [&](std::size_t from, std::size_t to) {
    // Blanks at the end of a line take no room.
    while (to > from && text[to - 1] == U' ') --to;
    TextLine line;
    line.text = text.substr(from, to - from);
    // Measured after the trim, so blanks at the end do not shift centred or right-aligned text.
    line.width = measure(line.text, size);
    lines.push_back(std::move(line));
  };

  std::size_t paragraph = 0;
  // `<=` lets a text that ends in a newline give a last empty line: "a\n" makes "a" and "".
  while (paragraph <= text.size()) {
    std::size_t end = text.find(U'\n', paragraph);
    if (end == std::u32string::npos) end = text.size();
    std::size_t start = paragraph;
    if (!wrap) {
      emit(start, end);
    } else {
      // Greedy: take characters while they fit; on overflow go back to the
      // last blank, or break the word itself if the line has no blank.
      while (true) {
        float pen = 0.0f;
        std::size_t last_blank = std::u32string::npos;
        std::size_t i = start;
        bool broke = false;
        for (; i < end; ++i) {
          const char32_t c = text[i];
          float step = advance(c, size);
          if (i > start) step += kerning(text[i - 1], c, size);
          if (c == U' ') {
            // A blank never causes a break itself; if it runs past the limit, the next character
            // breaks the line here and the blank is dropped.
            last_blank = i;
          } else if (pen + step > limit && i > start) {
            if (last_blank != std::u32string::npos) {
              // With characters 10 wide and a limit of 40, "aa bb" overflows at the second "b"
              // (50). The line goes back to the blank and ends as "aa"; the next starts at "bb".
              emit(start, last_blank);
              start = last_blank;
            } else {
              // Needs i > start, so every line takes at least one character and the loop moves on
              // even when the limit is narrower than a character.
              emit(start, i);
              start = i;
            }
            while (start < end && text[start] == U' ') ++start;
            broke = true;
            break;
          }
          pen += step;
        }
        if (!broke) {
          emit(start, end);
          break;
        }
        if (start >= end) break;
      }
    }
    if (end >= text.size()) break;
    paragraph = end + 1;
  }
  return lines;
}

const AtlasGlyph* Font::glyph(char32_t c, int pixel_size) {
  Data& d = *data_;
  if (!d.loaded) return nullptr;
  pixel_size = std::clamp(pixel_size, 1, kMaxPixelSize);
  const int index = d.metrics_of(c).glyph;
  // Keyed by glyph, not character, so characters that share a glyph share its bitmap. The clamped
  // size, at most 300, fits in the low 16 bits: glyph 36 at 20 pixels is 36 * 65536 + 20.
  const std::uint64_t key = (static_cast<std::uint64_t>(index) << 16) | static_cast<std::uint64_t>(pixel_size);
  if (auto it = d.glyphs.find(key); it != d.glyphs.end()) return it->second.size.x > 0 ? &it->second : nullptr;

  const float scale = d.em * static_cast<float>(pixel_size);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&d.info, index, scale, scale, &x0, &y0, &x1, &y1);
  AtlasGlyph g;
  // The box is y down from the baseline, so y0 is negative for the part of a glyph above it.
  g.offset = {x0, y0};
  g.size = {x1 - x0, y1 - y0};
  if (g.size.x <= 0 || g.size.y <= 0 || stbtt_IsGlyphEmpty(&d.info, index)) {
    g.size = {0, 0};
    d.glyphs.emplace(key, g);
    return nullptr;
  }

  const int w = g.size.x + 2 * kPadding;
  const int h = g.size.y + 2 * kPadding;
  // Such a glyph would not fit even in an empty atlas at full height, so it is turned away before
  // the rows are touched.
  if (w > kAtlasWidth || h > kMaxAtlasHeight) return nullptr;
  if (d.shelf_x + w > kAtlasWidth) {
    d.shelf_y += d.shelf_height;
    d.shelf_x = 0;
    d.shelf_height = 0;
  }
  if (d.shelf_y + h > atlas_->height) {
    if (d.shelf_y + h > kMaxAtlasHeight) {
      // Full at its largest: start over with only what is drawn from now on.
      // Said once: text that needs more than a whole atlas rebuilds it often.
      if (!d.told_full) d.log->info("glyph atlas of \"{}\" is full: rebuilding it", path_.filename().string());
      d.told_full = true;
      // Ends the life of every glyph pointer handed out before. The atlas keeps its height.
      d.glyphs.clear();
      d.shelf_x = d.shelf_y = d.shelf_height = 0;
      // Old coverage would otherwise show in the padding around new glyphs.
      for (std::size_t i = 0; i < atlas_->pixels.size(); i += 4) atlas_->pixels[i + 3] = 0;
    } else {
      // Grow downwards: rows already placed keep their pixels, but their
      // texture coordinates change with the height.
      int height = atlas_->height;
      while (d.shelf_y + h > height) height *= 2;
      // Doubling from 256 for a row that ends at 530 gives 512, then 1024.
      height = std::min(height, kMaxAtlasHeight);
      // The width is fixed, so lengthening the array leaves each old pixel at its index. New bytes
      // are white; the loop below clears their alpha.
      atlas_->pixels.resize(static_cast<std::size_t>(kAtlasWidth) * static_cast<std::size_t>(height) * 4, 255);
      for (std::size_t i = static_cast<std::size_t>(kAtlasWidth) * static_cast<std::size_t>(atlas_->height) * 4 + 3;
           i < atlas_->pixels.size(); i += 4) {
        atlas_->pixels[i] = 0;
      }
      atlas_->height = height;
    }
    // Both growing and rebuilding make earlier texture coordinates wrong, so both move the epoch.
    ++epoch_;
  }

  // The slot in the row includes the padding; the stored position is the bitmap's own corner
  // inside it.
  g.position = {d.shelf_x + kPadding, d.shelf_y + kPadding};
  d.shelf_x += w;
  d.shelf_height = std::max(d.shelf_height, h);

  std::vector<unsigned char> coverage(static_cast<std::size_t>(g.size.x) * static_cast<std::size_t>(g.size.y));
  stbtt_MakeGlyphBitmap(&d.info, coverage.data(), g.size.x, g.size.y, g.size.x, scale, scale, index);
  for (int y = 0; y < g.size.y; ++y) {
    for (int x = 0; x < g.size.x; ++x) {
      const std::size_t at =
          (static_cast<std::size_t>(g.position.y + y) * kAtlasWidth + static_cast<std::size_t>(g.position.x + x)) * 4;
      // Only alpha is written, so the colour stays white.
      atlas_->pixels[at + 3] =
          coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.size.x) + static_cast<std::size_t>(x)];
    }
  }
  atlas_->touch();
  // The pointer survives later insertions, but not the clear() of a rebuild, which a later call
  // may bring.
  return &d.glyphs.emplace(key, g).first->second;
}

}  // namespace engine
