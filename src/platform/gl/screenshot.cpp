// PNG files of frames, through stb_image_write (its one implementation in
// the game lives here).
#include "platform/gl/gl_renderer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdio>

namespace engine {
namespace {

void append_to_file(void* context, void* data, int size) {
  auto* file = static_cast<std::FILE*>(context);
  std::fwrite(data, 1, static_cast<std::size_t>(size), file);
}

}  // namespace

// Pixel rows are tightly packed, so `rgba` must hold width * height * 4 bytes.
bool write_png(const std::filesystem::path& path, const FrameImage& image) {
  if (image.width <= 0 || image.height <= 0) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const int ok =
      stbi_write_png_to_func(append_to_file, file, image.width, image.height, 4, image.rgba.data(), image.width * 4);
  // The write callback returns nothing, but a short write sets the stream's sticky error flag,
  // which has to be read before fclose ends the stream.
  const bool written = std::ferror(file) == 0;
  // fclose stands first so that it runs even after a failed write; flushing the last buffer can
  // fail too.
  const bool closed = std::fclose(file) == 0 && written;
  if (!ok || !closed) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return false;
  }
  return true;
}

}  // namespace engine
