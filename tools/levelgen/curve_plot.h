#pragma once
// The difficulty curve of a level list drawn as a PNG by gnuplot: one bar per level in play
// order, the x axis the level number, the y axis its difficulty.
#include <string>
#include <vector>

namespace dg::levelgen {

// Draws `difficulty` (one value per level, in play order) into the PNG at `path`. False with
// *error saying why (gnuplot missing or failing, the file not written).
bool WriteCurvePng(const std::vector<double>& difficulty, const std::string& path, std::string* error);

// The gnuplot program that draws `difficulty` into `path`, its data inline.
std::string CurvePlotProgram(const std::vector<double>& difficulty, const std::string& path);

}  // namespace dg::levelgen
