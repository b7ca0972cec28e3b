// Art is rasterised before it is needed: a loaded scene's pictures, hidden ones included,
// are made when the scene loads; a frame in the window then makes none at full size: a
// picture wanted at a new size is drawn from its nearest raster (or, never seen before, a
// quarter-size stand-in) while the worker makes the exact one.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/engine/world.h"
#include "platform/drivers/sdl/art_cache.h"
#include "platform/drivers/sdl/renderer.h"
#include "platform/drivers/sdl/sdl_session.h"

namespace dg {
namespace {

const std::string kAssets = std::string(DG_SOURCE_DIR) + "/tests/platform/drivers/sdl/assets";

class ArtAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.ok()) << session_.error();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(surface_);
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_TRUE(sdl_);
    art_ = std::make_unique<ArtCache>(sdl_, kAssets);
    world_.LoadScene(1);
  }
  void TearDown() override {
    art_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
  }
  void Frame(bool deferred = true) { art_->BeginFrame(world_, viewport_, deferred); }

  SdlSession session_{true};
  World world_{kAssets};
  Viewport viewport_ = Viewport::Fit({540, 960}, 540, 960);
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<ArtCache> art_;
};

TEST_F(ArtAheadTest, ASceneLoadRasterisesItsPicturesShownAndHidden) {
  Frame();
  // The disc at 100 x 100, the hidden panel's plate at 200 x 100 and its badge at 40 x 40.
  EXPECT_EQ(art_->preparedCount(), 3);
  const struct {
    const char* path;
    int width, height;
  } laidOut[] = {{"Art/disc.svg", 100, 100}, {"Art/plate.svg", 200, 100}, {"Art/disc.svg", 40, 40}};
  for (auto& p : laidOut) {
    const Raster* r = art_->Get(p.path, p.width, p.height, false);
    ASSERT_TRUE(r) << p.path;
    EXPECT_EQ(r->width, p.width) << p.path;
    EXPECT_EQ(r->height, p.height) << p.path;
  }
  EXPECT_EQ(art_->rasterisedCount(), 0) << "every laid-out size was ready before the frame";
  // The next frames of the same scene prepare nothing; loading it again finds it all made.
  Frame();
  world_.LoadScene(1);
  Frame();
  EXPECT_EQ(art_->preparedCount(), 3);
  EXPECT_EQ(art_->rasterisedCount(), 0);
}

TEST_F(ArtAheadTest, ANewSizeIsShownFromTheNearestRasterWhileTheWorkerMakesIt) {
  Frame();
  const Raster* meanwhile = art_->Get("Art/disc.svg", 90, 90, false);
  ASSERT_TRUE(meanwhile);
  EXPECT_EQ(meanwhile->width, 100) << "the nearest of 40 and 100";
  EXPECT_EQ(art_->rasterisedCount(), 0);
  art_->Get("Art/disc.svg", 90, 90, false);  // asked again before it is ready: one job
  EXPECT_TRUE(art_->waiting()) << "the window keeps drawing until the raster is shown";
  art_->WaitForWorker();
  Frame();
  EXPECT_FALSE(art_->waiting());
  EXPECT_EQ(art_->preparedCount(), 4);
  const Raster* exact = art_->Get("Art/disc.svg", 90, 90, false);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->width, 90);
  EXPECT_EQ(art_->rasterisedCount(), 0);
}

TEST_F(ArtAheadTest, ScreenshotsAreExactAtOnceAndANeverSeenPictureGetsAStandIn) {
  Frame(false);
  // Offscreen shots want the exact size now.
  const Raster* exact = art_->Get("Art/disc.svg", 70, 70, false);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->width, 70);
  EXPECT_EQ(art_->rasterisedCount(), 1);
  // In the window, a picture that is in no loaded scene (as a panel made from a template)
  // is drawn from a quarter-size stand-in until the worker has the exact size.
  Frame(true);
  const Raster* standIn = art_->Get("Art/ring.svg", 40, 48, false);
  ASSERT_TRUE(standIn);
  EXPECT_EQ(standIn->width, 10);
  EXPECT_EQ(standIn->height, 12);
  EXPECT_EQ(art_->standInCount(), 1);
  EXPECT_EQ(art_->rasterisedCount(), 1) << "nothing at full size while painting";
  EXPECT_TRUE(art_->waiting());
  art_->WaitForWorker();
  Frame(true);
  const Raster* ring = art_->Get("Art/ring.svg", 40, 48, false);
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->width, 40);
  EXPECT_EQ(art_->standInCount(), 1);
}

// The renderer in the window's way (not exact): the scene's first frame and the frame a
// hidden panel opens on rasterise nothing.
TEST_F(ArtAheadTest, FramesAfterASceneLoadRasteriseNothing) {
  std::string error;
  auto renderer = Renderer::Create(RendererOptions{}, &error);
  ASSERT_TRUE(renderer) << error;
  world_.Step(1.0f / 60.0f);
  renderer->Draw(world_, false);
  EXPECT_EQ(renderer->stats().artRasterised, 0);
  EXPECT_GE(renderer->stats().objectsDrawn, 1);
  world_.FindByPath("/Canvas/Panel")->SetActive(true);
  world_.Step(1.0f / 60.0f);
  renderer->Draw(world_, false);
  EXPECT_EQ(renderer->stats().artRasterised, 0);
  EXPECT_GE(renderer->stats().objectsDrawn, 3);
}

}  // namespace
}  // namespace dg
