#pragma once
// A fixture for tests that read a settings file: a fresh folder of its own and Write(text),
// which puts `text` in settings.toml there and gives its path. Header-only, for the engine's
// TOML reader tests and the game's settings tests alike.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace dg::testing {

class SettingsFileFixture : public ::testing::Test {
 protected:
  std::string Write(const std::string& text) {
    std::string path = (folder_ / "settings.toml").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
  }

  TempFolder temp_{"dg-settings"};
  const std::filesystem::path folder_{temp_.path()};
};

}  // namespace dg::testing
