#pragma once
// The difficulty curve of a level list drawn as a PNG: one bar per level, easy levels low.
// Written by hand (uncompressed deflate blocks) so the tools need no image library.
#include <string>
#include <vector>

namespace dg::levelgen {

// Writes `difficulty` (one value per level, in play order) as a plot of width about
// 3 pixels per level. False with *error when the file cannot be written.
bool WriteCurvePng(const std::vector<double>& difficulty, const std::string& path, std::string* error);

// The PNG bytes for an RGB image (row-major, 3 bytes a pixel).
std::string EncodePng(int width, int height, const std::vector<unsigned char>& rgb);

}  // namespace dg::levelgen
