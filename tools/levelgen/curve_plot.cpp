/*
 * Paints a bar chart into an RGB buffer and encodes it as PNG bytes. WriteCurvePng scales the
 * values, draws grid lines, bars and axes in that order, so later strokes cover earlier ones, then
 * hands the buffer to EncodePng. That packs the rows into a zlib stream and wraps it in
 * checksummed chunks.
 */
#include "levelgen/curve_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace dg::levelgen {
namespace {

// Bitwise CRC-32, low bit first: 0u - (crc & 1u) is all ones when the low bit is set, so the
// polynomial is applied only then.
uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

void PutBig32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The CRC covers the type and the data but not the length; `type` must hold at least four
// characters.
void Chunk(std::string& out, const char* type, const std::string& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  PutBig32(out, Crc32(body));
}

}  // namespace

// `rgb` must hold width * height * 3 bytes; the size is not checked.
std::string EncodePng(int width, int height, const std::vector<unsigned char>& rgb) {
  // Scanlines with filter byte 0, then a zlib stream of stored (uncompressed) blocks.
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(rgb.data()) + static_cast<size_t>(y) * static_cast<size_t>(width) * 3,
               static_cast<size_t>(width) * 3);
  }
  std::string z = "\x78\x01";
  // A stored block's length is 16 bits, hence the 65535 cap: 789880 raw bytes take 13 blocks. The
  // at == 0 test still emits a final block for empty input.
  for (size_t at = 0; at < raw.size() || at == 0;) {
    size_t n = std::min<size_t>(raw.size() - at, 65535);
    bool last = at + n >= raw.size();
    z += static_cast<char>(last ? 1 : 0);
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z.append(raw, at, n);
    at += n;
    if (last) break;
  }
  // Adler-32 of the uncompressed bytes, stored big-endian, unlike the block lengths.
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(z, (b << 16) | a);

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  PutBig32(header, static_cast<uint32_t>(width));
  PutBig32(header, static_cast<uint32_t>(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", "");
  return png;
}

bool WriteCurvePng(const std::vector<double>& difficulty, const std::string& path, std::string* error) {
  const int bar = 3, margin = 20, plotHeight = 240;
  int n = static_cast<int>(difficulty.size());
  int width = std::max(n * bar, 200) + 2 * margin, height = plotHeight + 2 * margin;
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 255);
  auto put = [&](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    rgb[i] = r, rgb[i + 1] = g, rgb[i + 2] = b;
  };
  // Starting at 1 keeps the divisions below valid for an empty or all-zero list.
  double top = 1;
  for (double d : difficulty) top = std::max(top, d);
  top = std::ceil(top);
  // A faint line for every bit of difficulty, the axes dark.
  for (int bit = 1; bit <= static_cast<int>(top); ++bit) {
    int y = margin + plotHeight - static_cast<int>(plotHeight * bit / top);
    for (int x = margin; x < width - margin; ++x) put(x, y, 225, 225, 225);
  }
  for (int i = 0; i < n; ++i) {
    double share = std::clamp(difficulty[static_cast<size_t>(i)] / top, 0.0, 1.0);
    // At least one pixel, so a level of difficulty 0 still shows. A share of 0.5 gives 120 pixels.
    int h = std::max(1, static_cast<int>(share * plotHeight));
    auto r = static_cast<unsigned char>(40 + 200 * share), g = static_cast<unsigned char>(170 - 110 * share);
    for (int x = margin + i * bar; x < margin + i * bar + bar - 1; ++x)
      for (int y = margin + plotHeight - h; y < margin + plotHeight; ++y) put(x, y, r, g, 70);
  }
  for (int x = margin; x < width - margin; ++x) put(x, margin + plotHeight, 40, 40, 40);
  for (int y = margin; y <= margin + plotHeight; ++y) put(margin - 1, y, 40, 40, 40);

  std::ofstream out(path, std::ios::binary);
  out << EncodePng(width, height, rgb);
  // A failed open also ends up here, since the write leaves the stream's error state set.
  if (!out) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace dg::levelgen
