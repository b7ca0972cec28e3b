/*
 * Recognises an image by its leading bytes, reads its pixel size from the header and wraps the
 * bytes, still encoded, in a WebSprite. WebSpriteFromBytes picks one of three size readers by
 * signature; a reader returns nothing when the header is cut short or malformed. The byte helpers
 * do no bounds check, so each reader tests the length before using them.
 */
#include "account/web_sprite.h"

#include <cstdint>
#include <string_view>

namespace dg {
namespace {

constexpr int kMaxSide = 16384;

// The cast stops a signed char 0xFF from widening to 0xFFFFFFFF.
uint32_t Byte(std::string_view b, size_t i) { return static_cast<unsigned char>(b[i]); }
uint32_t BigEndian16(std::string_view b, size_t i) { return Byte(b, i) << 8 | Byte(b, i + 1); }
uint32_t BigEndian32(std::string_view b, size_t i) { return BigEndian16(b, i) << 16 | BigEndian16(b, i + 2); }
uint32_t LittleEndian16(std::string_view b, size_t i) { return Byte(b, i + 1) << 8 | Byte(b, i); }

struct Size {
  uint32_t width = 0, height = 0;
};

// The first chunk after the signature is IHDR: width and height, big-endian.
std::optional<Size> PngSize(std::string_view b) {
  // Eight signature bytes, the chunk's length and type at four each, then two four-byte sizes: 24
  // in all.
  if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
  return Size{BigEndian32(b, 16), BigEndian32(b, 20)};
}

std::optional<Size> GifSize(std::string_view b) {
  if (b.size() < 10) return std::nullopt;
  return Size{LittleEndian16(b, 6), LittleEndian16(b, 8)};
}

// Walks the segments up to the first start-of-frame, which holds height then width.
std::optional<Size> JpegSize(std::string_view b) {
  size_t i = 2;
  while (i + 1 < b.size()) {
    if (Byte(b, i) != 0xFF) return std::nullopt;
    const uint32_t marker = Byte(b, i + 1);
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
      i += 2;
      continue;
    }
    if (marker == 0xD9 || i + 3 >= b.size()) return std::nullopt;
    const uint32_t length = BigEndian16(b, i + 2);
    if (length < 2) return std::nullopt;
    // C4, C8 and CC lie in the range but are not frame headers.
    const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (startOfFrame) {
      // Counted from the marker's FF, the height is at 5 and 6 and the width at 7 and 8, so i + 8
      // must exist.
      if (length < 7 || i + 8 >= b.size()) return std::nullopt;
      return Size{BigEndian16(b, i + 7), BigEndian16(b, i + 5)};
    }
    // The length counts its own two bytes but not the marker: a length of 16 moves 18 bytes on.
    i += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<WebSprite> WebSpriteFromBytes(std::string bytes, std::string* error) {
  const std::string_view b = bytes;
  std::optional<Size> size;
  std::string format;
  if (b.starts_with("\x89PNG\r\n\x1a\n")) {
    format = "png";
    size = PngSize(b);
  } else if (b.starts_with("GIF87a") || b.starts_with("GIF89a")) {
    format = "gif";
    size = GifSize(b);
  } else if (b.size() >= 3 && Byte(b, 0) == 0xFF && Byte(b, 1) == 0xD8 && Byte(b, 2) == 0xFF) {
    format = "jpeg";
    size = JpegSize(b);
  } else {
    if (error) *error = "not a PNG, JPEG or GIF image (" + std::to_string(b.size()) + " bytes)";
    return std::nullopt;
  }
  if (!size) {
    if (error) *error = "damaged " + format + " header";
    return std::nullopt;
  }
  // Checked while still unsigned, so a PNG width such as 0x80000000 is refused before the cast to
  // int.
  if (size->width < 1 || size->height < 1 || size->width > kMaxSide || size->height > kMaxSide) {
    if (error) {
      *error = format + " of " + std::to_string(size->width) + " x " + std::to_string(size->height) +
               " pixels; expected 1 to " + std::to_string(kMaxSide) + " each way";
    }
    return std::nullopt;
  }
  WebSprite sprite;
  sprite.format = std::move(format);
  sprite.width = static_cast<int>(size->width);
  sprite.height = static_cast<int>(size->height);
  sprite.rect = Rect{0, 0, static_cast<float>(sprite.width), static_cast<float>(sprite.height)};
  sprite.bytes = std::move(bytes);
  return sprite;
}

}  // namespace dg
