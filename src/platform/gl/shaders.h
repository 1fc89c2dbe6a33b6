// The renderer's shaders. Each program has one source that serves OpenGL 3.3
// core and OpenGL ES 3.0 alike: only the version line and the precision
// statements that open it are chosen at run time.
#pragma once

#include <string>

namespace engine::gl {

enum class ProgramKind {
  lit,         ///< sun, ambient light, shadows, fog
  lit_cutout,  ///< lit, texels under half opacity left out
  unlit,       ///< colour times texture, fog
  unlit_cutout,
  water,      ///< lit, with moving ripples and a sun glint
  sky,        ///< the full-screen gradient behind everything
  particles,  ///< soft camera-facing billboards
  overlay,    ///< the 2D draw list in window pixels
  depth,      ///< the sun's shadow map
  count
};

const char* program_name(ProgramKind kind);

/// The complete text of one stage of a program.
std::string shader_source(ProgramKind kind, bool fragment_stage, bool gles);

}  // namespace engine::gl
