/*
 * Checks how WebSpriteFromBytes reads format and size from the leading bytes of a picture. Bytes,
 * Png and Jpeg build just enough header for the parser, with no pixel data behind it. Accepted
 * input must come back with its bytes unchanged and a rect of the same size; refused input must
 * give no sprite and a non-empty error text.
 */
#include "account/web_sprite.h"

#include <gtest/gtest.h>

#include <string>

namespace dg {
namespace {

// Takes ints because a braced 0xFF would be a narrowing error for a signed char.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

std::string Png(uint32_t w, uint32_t h) {
  // The explicit length 8 keeps the zero bytes; without it the string would end at the first one
  // and be empty.
  std::string png = "\x89PNG\r\n\x1a\n" + std::string("\0\0\0\x0dIHDR", 8);
  for (uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<char>((v >> shift) & 0xFF));
  return png + std::string("\x08\x06\0\0\0", 5);
}

// A JPEG with an APP0 segment before its baseline start-of-frame.
std::string Jpeg(int w, int h) {
  // The APP0 length 0x0006 counts its own two bytes plus "JFIF". The frame stores height before
  // width, high byte first: 300x200 gives 00 C8 01 2C.
  return Bytes({0xFF, 0xD8, 0xFF, 0xE0,   0x00,     0x06,   'J',      'F',  'I',  'F',  0xFF, 0xC0,
                0x00, 0x0B, 0x08, h >> 8, h & 0xFF, w >> 8, w & 0xFF, 0x01, 0x01, 0x11, 0x00});
}

TEST(WebSprite, ReadsTheSizeOfPngJpegAndGif) {
  struct Case {
    std::string bytes;
    const char* format;
    int width, height;
  };
  // GIF sizes are low byte first, so 01 01 02 00 reads as 257 by 2.
  const Case cases[] = {
      {Png(64, 32), "png", 64, 32},
      {Jpeg(300, 200), "jpeg", 300, 200},
      {"GIF89a" + Bytes({0x10, 0x00, 0x08, 0x00, 0x00}), "gif", 16, 8},
      {"GIF87a" + Bytes({0x01, 0x01, 0x02, 0x00}), "gif", 257, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    std::string error;
    const auto sprite = WebSpriteFromBytes(c.bytes, &error);
    ASSERT_TRUE(sprite.has_value()) << error;
    EXPECT_EQ(sprite->format, c.format);
    EXPECT_EQ(sprite->width, c.width);
    EXPECT_EQ(sprite->height, c.height);
    EXPECT_EQ(sprite->rect.width, static_cast<float>(c.width));
    EXPECT_EQ(sprite->rect.height, static_cast<float>(c.height));
    EXPECT_EQ(sprite->bytes, c.bytes);
  }
}

TEST(WebSprite, RefusesWhatIsNoPicture) {
  // The PNG cut to 20 bytes holds signature, chunk header and width (8 + 8 + 4) but no height.
  const std::string cases[] = {
      "",
      "<html>",
      Png(64, 32).substr(0, 20),                    // cut short
      Png(0, 10),                                   // no pixels
      Png(20000, 10),                               // beyond any sprite the game shows
      Bytes({0xFF, 0xD8, 0xFF, 0xD9}),              // a JPEG that ends before its frame
      Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01}),  // a segment length below its own size
      "GIF89a",
  };
  for (const std::string& bytes : cases) {
    std::string error;
    EXPECT_FALSE(WebSpriteFromBytes(bytes, &error).has_value()) << testing::PrintToString(bytes);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace dg
