/*
 * Checks where the game looks for its assets. Given the path of the executable, the lookup returns
 * the installed folder if it contains scenes, and an empty text otherwise. The tests build the
 * folders of an installation in a temporary place without creating the executable, so the path
 * alone decides.
 */
#include "diamondgrove/asset_root.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

class AssetRootTest : public ::testing::Test {
 protected:
  fs::path Prefix() const { return fs::path(folder_.path()) / "prefix"; }
  // The prefix is two levels above the program, and the assets are expected under share in that
  // same prefix.
  fs::path Executable() const { return Prefix() / "games" / "diamondgrove"; }
  testing::TempFolder folder_;
};

TEST_F(AssetRootTest, AnInstalledGameReadsTheAssetsBesideItsFolder) {
  fs::create_directories(Prefix() / "share/diamondgrove/assets/Scenes");
  fs::create_directories(Executable().parent_path());
  EXPECT_EQ(InstalledAssetsRoot(Executable()), (Prefix() / "share/diamondgrove/assets").string());
}

TEST_F(AssetRootTest, WithoutInstalledScenesTheCheckoutsAssetsServe) {
  fs::create_directories(Executable().parent_path());
  EXPECT_EQ(InstalledAssetsRoot(Executable()), "");
  // An assets folder without its scenes is not an installed game's.
  fs::create_directories(Prefix() / "share/diamondgrove/assets/Art");
  EXPECT_EQ(InstalledAssetsRoot(Executable()), "");
}

TEST_F(AssetRootTest, TheRunningProgramIsFoundWhateverItWasCalled) {
  // A wrong name on purpose: the path has to come from the running process, not from the argument.
  const fs::path self = ExecutablePath("not-the-program");
  EXPECT_TRUE(self.is_absolute()) << self;
  EXPECT_TRUE(fs::exists(self)) << self;
}

}  // namespace
}  // namespace dg
