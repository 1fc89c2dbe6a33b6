// The floor of the GL stack for the side-by-side benchmark: the cheapest
// frames SDL2 and the driver can show in a 1280x720 window, with no game.
//   gl_floor clear   clears the window and swaps
//   gl_floor quad    also draws one full-screen blended, textured quad
// Runs until the swap counter ends it (or for 60 s without one).
#include <SDL.h>
#include <epoxy/gl.h>
#include <stdio.h>
#include <string.h>

// The NULL length tells GL that the text ends at its terminating zero.
static GLuint shader(GLenum stage, const char* text) {
  const GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &text, NULL);
  glCompileShader(s);
  return s;
}

int main(int argc, char** argv) {
  // Only the exact word "quad" turns the quad on; without an argument the program just clears.
  const int quad = argc > 1 && strcmp(argv[1], "quad") == 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "gl_floor: %s\n", SDL_GetError());
    return 1;
  }
  // SDL reads these attributes when it creates the window and context, so they come first. The
  // shaders' "#version 330 core" needs this 3.3 context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* w =
      SDL_CreateWindow("gl floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720, SDL_WINDOW_OPENGL);
  // A failed window leaves c NULL too, so the one check below covers both failures.
  SDL_GLContext c = w ? SDL_GL_CreateContext(w) : NULL;
  if (!c) {
    fprintf(stderr, "gl_floor: %s\n", SDL_GetError());
    return 1;
  }
  // No waiting for the display's refresh, which would otherwise set the frame time.
  SDL_GL_SetSwapInterval(0);
  GLuint vao = 0, tex = 0, prog = 0;
  if (quad) {
    // Makes the corners from the vertex number, without a vertex buffer: 0 to 3 give (0,0), (1,0),
    // (0,1), (1,1), which p*2-1 stretches over the whole window.
    const char* vs =
        "#version 330 core\nout vec2 uv;\nvoid main(){vec2 p=vec2(gl_VertexID&1,gl_VertexID>>1);uv=p;"
        "gl_Position=vec4(p*2.0-1.0,0.0,1.0);}\n";
    // Halves the texture's alpha: 200/255 becomes about 0.39, so each pixel really mixes with the
    // clear colour.
    const char* fs =
        "#version 330 core\nin vec2 uv;\nuniform sampler2D t;\nout vec4 c;\nvoid "
        "main(){c=texture(t,uv)*vec4(1,1,1,0.5);}"
        "\n";
    prog = glCreateProgram();
    glAttachShader(prog, shader(GL_VERTEX_SHADER, vs));
    glAttachShader(prog, shader(GL_FRAGMENT_SHADER, fs));
    glLinkProgram(prog);
    // A core profile refuses to draw without a bound vertex array, even an empty one.
    glGenVertexArrays(1, &vao);
    unsigned char texels[64 * 64 * 4];
    for (int i = 0; i < 64 * 64; ++i) {
      // The cast wraps at 256: texel 37 gives 259, stored as 3.
      texels[i * 4 + 0] = (unsigned char)(i * 7);
      texels[i * 4 + 1] = (unsigned char)(i * 3);
      texels[i * 4 + 2] = (unsigned char)(i);
      texels[i * 4 + 3] = 200;
    }
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // The default filter expects mipmaps; with only level 0 uploaded, the texture would be
    // incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  const Uint64 end = SDL_GetTicks64() + 60000;
  for (int frame = 0; SDL_GetTicks64() < end; ++frame) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) return 0;
    }
    // Red alternates between 0.2 and 0.3, so consecutive frames differ.
    glClearColor(0.2f + 0.1f * (float)(frame & 1), 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (quad) {
      // The sampler is never set: it defaults to unit 0, where the texture is still bound.
      glUseProgram(prog);
      glBindVertexArray(vao);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    SDL_GL_SwapWindow(w);
  }
  SDL_GL_DeleteContext(c);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
