// Fonts and text: DejaVu Sans (regular and bold) read with stb_truetype,
// measured, broken into lines, and rasterised into a glyph atlas.
//
// Sizes are em heights. Measuring is linear in the size, so the UI measures
// and wraps in canvas units and draws in window pixels with the same font.
// Glyphs are rasterised at the whole pixel size they are drawn at, so text
// stays crisp at any window size; the atlas is one engine Texture (white,
// with the glyph coverage in alpha) that grows as sizes and characters are
// needed and says so through its version and through atlas_epoch().
//
// A font file that is missing or unreadable is one error line: the font then
// measures everything as 0 and hands out no glyphs, and the game runs on.
#pragma once

#include "platform/render.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log;

/// One line of broken text: its characters and its width, in the unit of
/// the size it was broken at.
struct TextLine {
  std::u32string text;
  float width = 0.0f;
};

/// Where one rasterised glyph sits in the atlas and how it hangs from the
/// pen: its bitmap's top-left corner is `offset` pixels from the pen on the
/// baseline (y down).
struct AtlasGlyph {
  glm::ivec2 position{0};  ///< top-left pixel in the atlas
  glm::ivec2 size{0};      ///< bitmap size in pixels
  glm::ivec2 offset{0};    ///< bitmap corner relative to the pen
};

/// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string decode_utf8(std::string_view utf8);

/// The DejaVu Sans file of fonts-dejavu-core, regular or bold.
std::filesystem::path default_font_path(bool bold);

class Font {
 public:
  /// Reads the font at `path`; `log` (which must outlive the font) hears one
  /// line if it cannot.
  Font(std::filesystem::path path, Log& log);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// False if the file could not be read as a font (everything is then 0).
  bool loaded() const;
  const std::filesystem::path& path() const { return path_; }
  /// Unique per font made in this process (caches of measured text key on it).
  std::uint64_t id() const { return id_; }

  // --- Metrics, at an em height `size` in any unit --------------------------
  float ascent(float size) const;       ///< baseline below the line's top
  float line_height(float size) const;  ///< ascent + descent + line gap
  float advance(char32_t c, float size) const;
  /// Adjustment between two neighbours (negative: closer).
  float kerning(char32_t left, char32_t right, float size) const;
  /// Width of one line, kerning included.
  float measure(std::u32string_view text, float size) const;
  float measure(std::string_view utf8, float size) const { return measure(decode_utf8(utf8), size); }

  /// Breaks `utf8` into lines: at each '\n', and with `max_width` > 0 also
  /// between words so that no line is wider (a single word wider than that
  /// is broken between characters). Blanks at a wrap are dropped. Empty
  /// text has no lines.
  std::vector<TextLine> break_lines(std::string_view utf8, float size, float max_width) const;

  // --- Glyphs ---------------------------------------------------------------
  /// The glyph of `c` at `pixel_size` pixels per em, rasterised into the
  /// atlas on first use. nullptr for blank glyphs and for a missing font.
  /// The pointer is good until the next call.
  const AtlasGlyph* glyph(char32_t c, int pixel_size);
  /// The atlas all glyphs live in (created with the font).
  const TextureRef& atlas() const { return atlas_; }
  /// Moves on whenever glyphs handed out before may have moved in the atlas
  /// (it grew or was rebuilt); texture coordinates taken earlier are stale.
  std::uint64_t atlas_epoch() const { return epoch_; }
  /// Glyphs rasterised so far (blank ones included); drops when rebuilt.
  std::size_t glyph_count() const;

  static constexpr int kMaxPixelSize = 300;  ///< larger sizes are drawn at this size
  static constexpr int kAtlasWidth = 1024;
  static constexpr int kMaxAtlasHeight = 2048;

 private:
  struct Data;
  std::unique_ptr<Data> data_;
  std::filesystem::path path_;
  TextureRef atlas_;
  std::uint64_t epoch_ = 1;
  std::uint64_t id_;
};

}  // namespace engine
