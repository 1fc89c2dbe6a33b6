// The game's 2D art, drawn in code: panel and button backgrounds (made for
// 9-slice stretching), the control icons, the lock, gradients.
//
// Every function makes a fresh texture; callers that draw the same art in
// many places keep one and share it.
#pragma once

#include "platform/render.h"

namespace content::art {

/// The game's colours.
namespace palette {
inline constexpr engine::Vec4 kPanel{0.07f, 0.09f, 0.13f, 0.88f};
inline constexpr engine::Vec4 kPanelBorder{1.0f, 1.0f, 1.0f, 0.10f};
inline constexpr engine::Vec4 kAccent{0.98f, 0.55f, 0.12f, 1.0f};  // orange
inline constexpr engine::Vec4 kAccentDark{0.80f, 0.36f, 0.05f, 1.0f};
inline constexpr engine::Vec4 kButton{0.16f, 0.19f, 0.26f, 0.96f};
inline constexpr engine::Vec4 kText{0.96f, 0.97f, 1.0f, 1.0f};
inline constexpr engine::Vec4 kTextDim{0.70f, 0.74f, 0.82f, 1.0f};
inline constexpr engine::Vec4 kDanger{0.86f, 0.20f, 0.18f, 1.0f};
inline constexpr engine::Vec4 kGood{0.30f, 0.75f, 0.35f, 1.0f};
}  // namespace palette

/// A white rounded rectangle (tinted by the image colour) with a soft edge,
/// `radius` pixels of corner; draw it with slice_border = radius.
engine::TextureRef rounded_rect(int size = 64, float radius = 18.0f, float border = 0.0f);

enum class Icon {
  accelerate,    ///< a double chevron pointing right
  brake,         ///< a double chevron pointing left
  lean_back,     ///< a curved arrow turning counter-clockwise
  lean_forward,  ///< a curved arrow turning clockwise
  jump,          ///< a chevron pointing up over a bar
  pause,         ///< two bars
  restart,       ///< a circular arrow
  home,          ///< a house
  lock,          ///< a padlock
  play,          ///< a triangle
  sound_on,      ///< a speaker with waves
  sound_off,     ///< a speaker with a cross
  star,          ///< a five-pointed star
  flag,          ///< a chequered finish flag
};

/// A round ride button's face: a disc of `fill` inside a rim of `rim`,
/// `size` pixels across (colours with their own opacity; draw it untinted).
engine::TextureRef ride_disc(engine::Vec4 fill, engine::Vec4 rim, int size = 128);

/// A white icon on a transparent ground, `size` pixels square.
engine::TextureRef icon(Icon kind, int size = 128);

/// A level-select tile: a rounded square in the accent colour (unlocked) or
/// a dark one with a padlock (locked).
engine::TextureRef level_tile(bool locked, int size = 128);

/// A vertical gradient from `top` to `bottom`.
engine::TextureRef vertical_gradient(engine::Vec4 top, engine::Vec4 bottom, int height = 128);

/// A full-screen darkening towards the edges (transparent in the middle).
engine::TextureRef vignette(int size = 256, float strength = 0.55f);

/// A round spinner ring with a bright head, for loading; `turn` moves the
/// head round clockwise by that fraction of a revolution.
engine::TextureRef spinner(int size = 128, float turn = 0.0f);

}  // namespace content::art
