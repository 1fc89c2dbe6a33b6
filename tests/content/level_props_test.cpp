// The loop and the sign: what each is built into, the loop's switch as the
// bike goes over the top, and the sign's painted words.
#include "content/level_props.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The ink's bounding box on a sign face, in pixels.
struct Inked {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  int count = 0;
};

Inked ink_of(const engine::Texture& face) {
  Inked box;
  // The rim is dark too: look inside it.
  const int edge = face.height / 10;
  for (int y = edge; y < face.height - edge; ++y) {
    for (int x = edge; x < face.width - edge; ++x) {
      if (face.pixel(x, y).r > 0.5f) continue;
      ++box.count;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// The words fill the board, centred, inside its border, line under line.
TEST(SignFace, PaintsTheWordsLargeAndCentredInsideTheBorder) {
  for (const std::string text : {"GO", "HOLD UP OR W TO RIDE", "LEAN BACK\nIN THE AIR"}) {
    SCOPED_TRACE(text);
    const engine::TextureRef face = content::sign_face(text, 512, 256);
    ASSERT_EQ(face->width, 512);
    const Inked ink = ink_of(*face);
    ASSERT_GT(ink.count, 500) << "no words painted";
    EXPECT_GT(ink.left, 512 / 20);
    EXPECT_LT(ink.right, 512 - 512 / 20);
    EXPECT_NEAR(0.5f * static_cast<float>(ink.left + ink.right), 256.0f, 12.0f);
    EXPECT_NEAR(0.5f * static_cast<float>(ink.top + ink.bottom), 128.0f, 24.0f);
    EXPECT_GT(ink.right - ink.left, 512 / 3) << "as large as fits";
  }
}

}  // namespace
