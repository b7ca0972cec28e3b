// Faces downloaded when a text first needs them (the page's CJK and other scripts' faces):
// the list they come from, one download per face whatever the number of texts waiting, the
// waiting characters left out rather than drawn as missing-glyph boxes, and every text
// drawn again, in the still frame too, once the face is here; a failed download tried
// again later. The downloads are a fake the test finishes itself; the face is the real CJK
// file the page downloads.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/drivers/sdl/font_library.h"
#include "platform/drivers/sdl/lazy_faces.h"
#include "render_fixture.h"

namespace dg::test {
namespace {

constexpr const char* kCjkFile = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// Downloads that finish when the test says so.
struct Downloads {
  struct Call {
    std::string url;
    std::function<void(const std::string&)> done;
  };
  std::vector<Call> calls;
  int64_t nowMs = 0;

  void Finish(size_t i, const std::string& file) {
    auto done = std::move(calls.at(i).done);
    done(file);
  }
};

class FakeFetcher : public FontFetcher {
 public:
  explicit FakeFetcher(Downloads& d) : d_(d) {}
  void Fetch(const std::string& url, std::function<void(const std::string&)> done) override {
    d_.calls.push_back({url, std::move(done)});
  }

 private:
  Downloads& d_;
};

std::unique_ptr<LazyFaces> CjkFaces(Downloads& d) {
  return std::make_unique<LazyFaces>(ParseLazyFaceList("fonts/cjk.0123456789ab.ttf 3000-303F,4E00-9FFF\n"),
                                     std::make_unique<FakeFetcher>(d), [&d] { return d.nowMs; });
}

TEST(LazyFaceList, ReadsEachFaceWithItsRangesAndSkipsWhatIsMalformed) {
  std::vector<LazyFace> faces = ParseLazyFaceList(
      "# the page's faces\n"
      "fonts/cjk.ttf 3000-303F,4E00-9FFF\r\n"
      "\n"
      "fonts/arabic.ttf\t0600-06FF,FB50-FDFF,FE70\n"
      "fonts/no-ranges.ttf\n"
      "fonts/not-hex.ttf 30G0-303F\n"
      "fonts/backwards.ttf 9FFF-4E00\n"
      "fonts/too-far.ttf 110000\n"
      "fonts/empty-item.ttf 3000-303F,,4E00\n");
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0].url, "fonts/cjk.ttf");
  EXPECT_TRUE(faces[0].Covers(0x4E2D));
  EXPECT_TRUE(faces[0].Covers(0x3000));
  EXPECT_FALSE(faces[0].Covers(0x0627));
  EXPECT_EQ(faces[1].url, "fonts/arabic.ttf");
  EXPECT_TRUE(faces[1].Covers(0x0627));
  EXPECT_TRUE(faces[1].Covers(0xFE70));
  EXPECT_FALSE(faces[1].Covers(0xFE71));
}

TEST(LazyFaces, DownloadsAFaceOnceOnItsFirstNeedAndHandsItsFileOver) {
  Downloads d;
  auto faces = CjkFaces(d);
  EXPECT_FALSE(faces->For(U'A').listed);
  EXPECT_TRUE(d.calls.empty()) << "a character no listed face draws downloads nothing";

  LazyFaces::Lookup first = faces->For(U'中');
  EXPECT_TRUE(first.listed && first.pending && first.file.empty());
  faces->For(U'文');
  faces->RetryDue();
  ASSERT_EQ(d.calls.size(), 1u) << "one download for every text that waits on the face";
  EXPECT_EQ(d.calls[0].url, "fonts/cjk.0123456789ab.ttf");
  EXPECT_EQ(faces->generation(), 0u);

  d.Finish(0, "/fonts/downloaded/cjk.ttf");
  LazyFaces::Lookup here = faces->For(U'中');
  EXPECT_FALSE(here.pending);
  EXPECT_EQ(here.file, "/fonts/downloaded/cjk.ttf");
  EXPECT_EQ(faces->generation(), 1u);
  EXPECT_EQ(d.calls.size(), 1u);
}

TEST(LazyFaces, AFailedDownloadIsTriedAgainOnlyWhenNeededAndItsTimeHasCome) {
  Downloads d;
  auto faces = CjkFaces(d);
  faces->For(U'中');
  d.nowMs = 1000;
  d.Finish(0, "");
  EXPECT_EQ(faces->generation(), 1u) << "the waiting texts are drawn again, now with missing glyphs";
  LazyFaces::Lookup failed = faces->For(U'中');
  EXPECT_TRUE(failed.listed && !failed.pending && failed.file.empty());

  d.nowMs = 1000 + LazyFaces::kRetryMs - 1;
  faces->RetryDue();
  EXPECT_EQ(d.calls.size(), 1u) << "too soon";
  d.nowMs = 1000 + LazyFaces::kRetryMs;
  faces->RetryDue();
  ASSERT_EQ(d.calls.size(), 2u);
  EXPECT_TRUE(faces->For(U'中').pending);
  d.Finish(1, "/fonts/downloaded/cjk.ttf");
  EXPECT_EQ(faces->For(U'中').file, "/fonts/downloaded/cjk.ttf");

  // Failed and not needed since: no new download, however long ago.
  Downloads quiet;
  auto other = CjkFaces(quiet);
  other->For(U'中');
  quiet.Finish(0, "");
  quiet.nowMs = 10 * LazyFaces::kRetryMs;
  other->RetryDue();
  EXPECT_EQ(quiet.calls.size(), 1u);
}

TEST(LazyFaces, ADownloadFinishingAfterTheFacesAreGoneIsDropped) {
  Downloads d;
  auto faces = CjkFaces(d);
  faces->For(U'中');
  faces.reset();
  d.Finish(0, "/fonts/downloaded/cjk.ttf");  // must not touch the freed faces (ASan run)
  SUCCEED();
}

// The whole path: a label with Latin and CJK characters on a frame that stands still.
class LazyFaceDrawTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (HasFatalFailure()) return;
    renderer_->fonts().UseLazyFaces(CjkFaces(downloads_));
    label_ = Box("Label", {0, 0}, {500, 120})->AddComponent<Text>();
    label_->fontSize = 80;
    label_->color = {0, 0, 0, 1};
    label_->alignment = TextAnchor::MiddleLeft;
  }
  // Draws only what changed, as the window does; true when something was drawn.
  bool DrawChanges() {
    world_.Step(1.0f / 60.0f);
    return renderer_->Draw(world_, false);
  }
  // Dark pixels in a band of canvas columns (the label's line is around y = 0).
  int InkBetween(float x0, float x1) const {
    int n = 0;
    for (float x = x0; x <= x1; x += 2)
      for (float y = -40; y <= 40; y += 2)
        if (At({x, y}).r < 0.4f) ++n;
    return n;
  }

  Downloads downloads_;
  Text* label_ = nullptr;
};

TEST_F(LazyFaceDrawTest, WaitingCharactersAreLeftOutAndDrawnOnceTheirFaceArrivesInAStillFrame) {
  label_->SetText("中中中中");
  ASSERT_TRUE(DrawChanges());
  ASSERT_EQ(downloads_.calls.size(), 1u);
  EXPECT_EQ(InkBetween(-250, 250), 0) << "no missing-glyph boxes while the face is on its way";
  EXPECT_FALSE(DrawChanges()) << "nothing moved";

  downloads_.Finish(0, kCjkFile);
  EXPECT_TRUE(DrawChanges()) << "the frame is drawn again although nothing in the world moved";
  EXPECT_GT(InkBetween(-250, 70), 200) << "the characters, in the downloaded face";
  EXPECT_EQ(downloads_.calls.size(), 1u);
}

TEST_F(LazyFaceDrawTest, AFailedFaceShowsMissingGlyphsUntilALaterTryBringsIt) {
  label_->SetText("中中中中");
  DrawChanges();
  downloads_.Finish(0, "");
  ASSERT_TRUE(DrawChanges());
  const int boxes = InkBetween(-250, 250);
  EXPECT_GT(boxes, 0) << "the main face's missing-glyph boxes say something is not drawn";

  downloads_.nowMs = LazyFaces::kRetryMs;
  DrawChanges();
  ASSERT_EQ(downloads_.calls.size(), 2u) << "tried again once its time came, the label still needing it";
  downloads_.Finish(1, kCjkFile);
  ASSERT_TRUE(DrawChanges());
  EXPECT_NE(InkBetween(-250, 250), boxes) << "drawn in the downloaded face now";
  EXPECT_GT(InkBetween(-250, 70), 200);
}

TEST_F(LazyFaceDrawTest, LatinTextNeverWaitsAndDownloadsNothing) {
  label_->SetText("Diamond Grove");
  ASSERT_TRUE(DrawChanges());
  EXPECT_GT(InkBetween(-250, 0), 100);
  EXPECT_TRUE(downloads_.calls.empty());
}

}  // namespace
}  // namespace dg::test
