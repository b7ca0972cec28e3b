// The painter records a frame through the sources a driver answers: the pictures, the laid-out
// texts and the pictures turned ahead come from them, by handle, and nothing else is drawn.
// This program links no driver: the recording stands on the engine alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/frame/paint_list.h"
#include "platform/engine/frame/paint_stats.h"
#include "platform/engine/frame/viewport.h"
#include "platform/engine/paint/paint_sources.h"
#include "platform/engine/paint/scene_painter.h"
#include "platform/engine/world.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/ui_module.h"

namespace dg::test {
namespace {

struct Asked {
  std::string path;
  int width = 0, height = 0;
};

// Answers any path with the same picture and notes what was asked. The one Raster is overwritten
// on each call, so a pointer returned earlier shows the size of the latest request.
class RecordedArt : public ArtSource {
 public:
  const Raster* Get(const std::string& path, int width, int height, bool) override {
    asked.push_back({path, width, height});
    picture = {&pictureTexture, width, height};
    return &picture;
  }
  float Aspect(const std::string&) override { return 1; }
  const Raster* RoundedMask(int, int, int) override { return nullptr; }
  void* White() override { return &whiteTexture; }
  int rasterisedCount() const override { return 0; }

  std::vector<Asked> asked;
  Raster picture;
  // Only the addresses matter: they serve as texture handles, distinct from each other and from
  // the text's, so a recorded command can be traced to the source that answered.
  int pictureTexture = 0, whiteTexture = 0;
};

class RecordedTexts : public TextSource {
 public:
  const TextLayout* Layout(const std::string&, const std::function<void(TextRequest&)>& make) override {
    TextRequest request;
    // The wording reaches a source only through this callback, which fills the request. It is
    // called for every layout, so no text asked for goes unnoticed.
    make(request);
    for (const auto& run : request.runs) wordings.push_back(run.text);
    layout = {&texture, 80, 20, 20, 1, 80, 0};
    return &layout;
  }
  std::vector<std::string> wordings;
  TextLayout layout;
  int texture = 0;
};

// Never hands over a turned copy, so the painter has to manage without one.
class NoTurning : public TurnedSource {
 public:
  bool software() const override { return false; }
  std::unique_ptr<TurnedCopies> Turn(const PaintList&, const PixelRect&, float, float, uint64_t, bool) override {
    return nullptr;
  }
};

class ScenePainterTest : public ::testing::Test {
 public:
  void SetUp() override { RegisterWidgets(); }
  GameObject* Box(const char* name, Vec2 size) {
    GameObject* o = world_.CreateObject(name);
    o->transform().sizeDelta = size;
    return o;
  }
  void Record() {
    // The output is twice the canvas on both sides, so the fit is a plain factor of two: a box of
    // 100 by 50 is asked for at 200 by 100.
    const Viewport viewport = Viewport::Fit(world_.CanvasSize(), 2 * static_cast<int>(world_.CanvasSize().x),
                                            2 * static_cast<int>(world_.CanvasSize().y));
    painter_.Record(world_, viewport, true, stats_, list_);
  }
  // Compares handles, not looks: it tells whether a given source's answer was recorded.
  bool Drawn(const void* texture) const {
    for (const PaintCommand& c : list_.commands())
      if (c.texture == texture) return true;
    return false;
  }

  World world_;
  RecordedArt art_;
  RecordedTexts texts_;
  NoTurning turned_;
  // Declared after the three sources it is given. Members are built in this order and destroyed in
  // reverse, so the painter does not outlive them.
  ScenePainter painter_{art_, texts_, turned_};
  DrawStats stats_;
  PaintList list_;
};

TEST_F(ScenePainterTest, APictureIsAskedOfTheArtAtItsDrawnSizeAndRecordedByItsHandle) {
  Box("Star", {100, 50})->AddComponent<Image>()->sprite = "Art/star.svg";
  Record();
  // An assertion that stops the test, since the lines below index the first request.
  ASSERT_EQ(art_.asked.size(), 1u);
  EXPECT_EQ(art_.asked[0].path, "Art/star.svg");
  EXPECT_EQ(art_.asked[0].width, 200);  // two output pixels to a canvas pixel
  EXPECT_EQ(art_.asked[0].height, 100);
  EXPECT_TRUE(Drawn(&art_.pictureTexture));
  EXPECT_EQ(stats_.objectsDrawn, 1);
}

TEST_F(ScenePainterTest, ATextIsLaidOutByTheTextSourceAndRecordedByItsHandle) {
  Text* label = Box("Label", {300, 60})->AddComponent<Text>();
  label->SetText("Collect");
  Record();
  ASSERT_FALSE(texts_.wordings.empty());
  EXPECT_EQ(texts_.wordings.back(), "Collect");
  EXPECT_TRUE(Drawn(&texts_.texture));
  // Texts and pictures have separate handles, so this shows that the label was not drawn with the
  // art's picture.
  EXPECT_FALSE(Drawn(&art_.pictureTexture));
}

TEST_F(ScenePainterTest, AHiddenObjectAsksNothingOfTheSources) {
  GameObject* star = Box("Star", {100, 50});
  star->AddComponent<Image>()->sprite = "Art/star.svg";
  star->SetActive(false);
  // With nothing but a hidden object the frame stays empty: no request, and not a single command
  // for a background either.
  Record();
  EXPECT_TRUE(art_.asked.empty());
  EXPECT_TRUE(list_.commands().empty());
}

}  // namespace
}  // namespace dg::test
