// Frames that cost nothing when nothing moves: a still screen draws no frame, a change
// repaints only its own merged rectangles (with the same pixels a whole frame would have),
// and what lies wholly under an opaque picture is left out.
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/engine/tween.h"
#include "platform/engine/frame/paint_list.h"
#include "platform/drivers/sdl/turned_picture.h"
#include "platform/engine/ui/skeleton_animation.h"
#include "render_fixture.h"

namespace dg::test {
namespace {

const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 0.8f, 0.2f, 1};
const Color kCream{1, 0.95f, 0.8f, 1};

// Tests build widgets in world_, call Frame to step and draw them, then judge the result by its
// return value, by paintStats() and by pixels read back. The inherited Draw always passes true to
// the renderer, so a test about partial repaints has to go through Frame instead.
class PaintTest : public RenderTest {
 public:
  // One frame of the window's kind: not exact, so only what changed is repainted.
  bool Frame(float seconds = 1.0f / 60.0f) {
    // Time moves before drawing, so the frame shows the animations at their new time. The result
    // is false when the renderer found nothing to draw.
    world_.Step(seconds);
    return renderer_->Draw(world_);
  }
  // Packs the output row by row as 0xRRGGBB, leaving alpha out: {0, 0.8, 0.2} becomes 0x00CC33.
  // Fractions are cut off rather than rounded, which does no harm as long as both sides of a
  // comparison come from here.
  std::vector<Uint32> Pixels() const {
    std::vector<Uint32> out;
    const Viewport v = renderer_->viewport();
    for (int y = 0; y < v.pixelHeight; ++y) {
      for (int x = 0; x < v.pixelWidth; ++x) {
        Color c = renderer_->ReadPixel(x, y);
        out.push_back(static_cast<Uint32>(c.r * 255) << 16 | static_cast<Uint32>(c.g * 255) << 8 |
                      static_cast<Uint32>(c.b * 255));
      }
    }
    return out;
  }
  // The frame as the partial repaints left it, against the same frame drawn whole.
  void ExpectSameAsWholeFrame() {
    // Has to be read first, since the whole redraw below replaces these pixels. The world is not
    // stepped in between, so both pictures show the same moment.
    std::vector<Uint32> partial = Pixels();
    // Without this the unchanged world would count as a still screen, Draw would return false and
    // the assertion below would fail. A failed ASSERT here leaves only this helper; the calling
    // test runs on.
    renderer_->Invalidate();
    ASSERT_TRUE(renderer_->Draw(world_));
    std::vector<Uint32> whole = Pixels();
    ASSERT_EQ(partial.size(), whole.size());
    int differing = 0;
    for (size_t i = 0; i < whole.size(); ++i) differing += partial[i] != whole[i];
    EXPECT_EQ(differing, 0) << "pixels left stale or painted wrongly by the partial repaint";
  }
  // A screen of a few overlapping widgets: a translucent panel, boxes on it, a label.
  void BuildScreen() {
    // Added first and so drawn beneath the others, which all lie within its 400 by 600 box. Tests
    // look these objects up by name and count them as four quads, so a new widget here changes the
    // numbers expected in OcclusionTest.
    Solid("Panel", {0, 0}, {400, 600}, kCream.WithAlpha(0.7f));
    Solid("Left", {-100, 100}, {120, 80}, kRed);
    Solid("Right", {100, 100}, {120, 80}, kGreen);
    Text* label = Box("Label", {0, -50}, {300, 60})->AddComponent<Text>();
    label->fontSize = 30;
    label->color = {0.2f, 0.2f, 0.2f, 1};
    label->SetText("1250");
  }
  // The object swings with a period of 2.4 seconds, the figure behind the times the sway tests
  // advance by. The component is returned so that a test can start the motion again.
  SkeletonAnimation* Swaying(GameObject* o) {
    auto* skeleton = o->AddComponent<SkeletonAnimation>();
    skeleton->state().SetMotion("idle", {MotionShape::Sway, 2.4f});
    skeleton->state().SetAnimation(0, "idle", true);
    return skeleton;
  }
};

TEST_F(PaintTest, AStillScreenDrawsNoFrameUntilSomethingChanges) {
  BuildScreen();
  ASSERT_TRUE(Frame()) << "the first frame is drawn whole";
  EXPECT_EQ(renderer_->paintStats().regionPixels, renderer_->paintStats().outputPixels);
  // The counter runs on over the renderer's life, so the two skipped frames below are measured
  // from this value and not from zero.
  int64_t skippedBefore = renderer_->paintStats().framesSkipped;
  EXPECT_FALSE(Frame());
  EXPECT_FALSE(Frame(5.0f)) << "time passing changes nothing on a still screen";
  EXPECT_EQ(renderer_->paintStats().framesSkipped, skippedBefore + 2);
  EXPECT_FALSE(renderer_->animating());

  world_.FindObject("Left")->GetComponent<Image>()->color = kGreen;
  ASSERT_TRUE(Frame());
  const PaintStats& s = renderer_->paintStats();
  EXPECT_EQ(s.regions, 1);
  // At one pixel per canvas unit the box is 9600 pixels. The upper bound of 124 by 84, or 10416,
  // leaves two pixels on each side for soft edges.
  EXPECT_GE(s.regionPixels, 120 * 80);
  EXPECT_LE(s.regionPixels, 124 * 84) << "only the recoloured box is repainted";
  ExpectSameAsWholeFrame();
}

// One edit made to the BuildScreen widgets between two frames. It has to show on screen, yet touch
// less than a quarter of the output, or the shared test body fails.
struct Change {
  const char* name;
  std::function<void(World&)> apply;
};
// GoogleTest finds this by argument lookup and uses it to print the parameter in messages;
// otherwise it would dump the struct's bytes.
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

// PaintTest already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class PaintChangeTest : public PaintTest, public ::testing::WithParamInterface<Change> {};

TEST_P(PaintChangeTest, RepaintsOnlyTheChangedRegionsWithTheWholeFramesPixels) {
  BuildScreen();
  ASSERT_TRUE(Frame());
  GetParam().apply(world_);
  ASSERT_TRUE(Frame()) << "the change is drawn";
  // Multiplying instead of dividing keeps the quarter exact in integers. With 540 by 960 pixels,
  // 518400 in all, the repainted regions must stay under 129600.
  EXPECT_LT(renderer_->paintStats().regionPixels * 4, renderer_->paintStats().outputPixels);
  ExpectSameAsWholeFrame();
  // The whole redraw just made also has to serve as the base for the next comparison: with nothing
  // changed since, this frame is skipped.
  EXPECT_FALSE(Frame()) << "and then nothing more";
}

// The last argument turns each name into part of the test's own name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Changes, PaintChangeTest,
                         ::testing::Values(Change{"moved",
                                                  [](World& w) {
                                                    // Both the old and the new place need repainting.
                                                    // They overlap: x from -160 to -40 and then -150 to
                                                    // -30, y from 60 to 140 and then 20 to 100. Joined,
                                                    // they make about 130 by 120 pixels.
                                                    w.FindObject("Left")->transform().anchoredPosition = {-90, 60};
                                                  }},
                                           Change{"hidden", [](World& w) { w.FindObject("Right")->SetActive(false); }},
                                           Change{"relabelled",
                                                  [](World& w) {
                                                    w.FindObject("Label")->GetComponent<Text>()->SetText("1375");
                                                  }},
                                           Change{"two_far_apart",
                                                  [](World& w) {
                                                    // The box spans y from 60 to 140 and the label -80
                                                    // to -20, so the two changes do not touch, and a
                                                    // single frame has to bring both up to date.
                                                    w.FindObject("Left")->GetComponent<Image>()->color = kCream;
                                                    w.FindObject("Label")->GetComponent<Text>()->SetText("99");
                                                  }},
                                           Change{"turned",
                                                  [](World& w) {
                                                    // A turned box needs more room than its own size:
                                                    // 120 by 80 at 20 degrees fills about 140 by 116.
                                                    // Repainting only the old rectangle would lose the
                                                    // corners.
                                                    w.FindObject("Right")->transform().localEulerAngles = {0, 0, 20};
                                                  }}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Cover {
  const char* name;
  const char* sprite;  // empty: a solid shape
  float alpha;
  // Even a full 40 cut from every side of the 540 by 960 cover leaves 460 by 880, which still
  // holds the 400 by 600 panel. That is why a rounded cover can hide everything beneath it.
  float cornerRadius;
  bool hides;      // what is under it is left out
  // Looked at only when `hides` is true; a cover may hide what is under its middle and still blend
  // its edges.
  bool unblended;  // it is drawn without blending
};
void PrintTo(const Cover& c, std::ostream* os) { *os << c.name; }

class OcclusionTest : public PaintTest, public ::testing::WithParamInterface<Cover> {};

TEST_P(OcclusionTest, WhatLiesWhollyUnderAnOpaqueFullScreenPictureIsLeftOut) {
  const Cover& cover = GetParam();
  BuildScreen();
  // Creation order is drawing order here: the cover comes after the whole screen and the badge
  // after the cover, so only the badge may stay visible above it.
  Image* top = Solid("Cover", {0, 0}, {540, 960}, Color::White().WithAlpha(cover.alpha));
  top->sprite = cover.sprite;
  top->cornerRadius = cover.cornerRadius;
  Image* badge = Solid("Badge", {0, 300}, {60, 60}, kRed);
  ASSERT_TRUE(Frame());
  const PaintStats& s = renderer_->paintStats();
  EXPECT_TRUE(Near(At({0, 300}), kRed)) << "what is drawn after the cover shows";
  if (cover.hides) {
    EXPECT_EQ(s.quadsOccluded, 4) << "the panel, both boxes and the label";
    // The cover and the badge. A cover whose middle is opaque and whose edges are blended still
    // counts as one quad.
    EXPECT_EQ(s.quadsDrawn, 2);
    if (cover.unblended) EXPECT_EQ(s.pixelsBlended, 0) << "an opaque cover and an opaque badge are drawn unblended";
    else EXPECT_GT(s.pixelsBlended, 0) << "its see-through edges are blended";
    // What changes under the cover is no change on screen.
    world_.FindObject("Left")->transform().anchoredPosition = {0, 0};
    // This holds only if hidden commands are dropped before the frame is compared with the last
    // one; otherwise the moved box would count as a change.
    EXPECT_FALSE(Frame());
  } else {
    EXPECT_EQ(s.quadsOccluded, 0);
    // The cover alone blends every pixel of the output once, and the translucent panel under it
    // adds more.
    EXPECT_GE(s.pixelsBlended, s.outputPixels) << "a see-through cover is blended over what is under it";
    world_.FindObject("Left")->transform().anchoredPosition = {0, 0};
    EXPECT_TRUE(Frame());
  }
  // The badge lies above the cover, so this shows in every case and forces a partial repaint to
  // compare, even where the frame before was skipped.
  badge->color = kGreen;
  ASSERT_TRUE(Frame());
  ExpectSameAsWholeFrame();
}

INSTANTIATE_TEST_SUITE_P(Covers, OcclusionTest,
                         ::testing::Values(Cover{"opaque_shape", "", 1, 0, true, true},
                                           Cover{"opaque_background_art", "Art/Menu/menu_bg.svg", 1, 0, true, true},
                                           Cover{"rounded_shape_inside_its_corners", "", 1, 40, true, false},
                                           Cover{"panel_art_inside_its_corners", "Art/panel.svg", 1, 0, true, false},
                                           Cover{"translucent_shape", "", 0.9f, 0, false, false},
                                           Cover{"art_with_transparent_parts", "Art/tree.svg", 1, 0, false, false},
                                           Cover{"faded_background_art", "Art/Menu/menu_bg.svg", 0.95f, 0, false,
                                                 false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaintTest, APictureOpaqueInPartDrawsItsMiddleUnblendedWithTheSamePixels) {
  Solid("Under", {0, 0}, {540, 960}, kRed);
  Image* panel = Solid("Panel", {0, 0}, {400, 600}, Color::White());
  panel->sprite = "Art/panel.svg";
  ASSERT_TRUE(Frame());
  // Opaque pixels are counted per quad, so overlapping ones add up: 518400 for the red background,
  // plus at least 300 by 500 of the panel's 400 by 600.
  EXPECT_GT(renderer_->paintStats().pixelsOpaque, 540 * 960 + 300 * 500) << "the panel's middle is not blended";
  std::vector<Uint32> split = Pixels();
  // A hair below full alpha the panel is blended whole: the same picture to a unit.
  panel->color = Color::White().WithAlpha(254.0f / 255);
  ASSERT_TRUE(Frame());
  // Blended whole, the panel adds nothing to this count, so no more than the background's 518400
  // can remain, with 1000 to spare.
  EXPECT_LT(renderer_->paintStats().pixelsOpaque, 540 * 960 + 1000);
  std::vector<Uint32> blended = Pixels();
  ASSERT_EQ(split.size(), blended.size());
  int far = 0;
  for (size_t i = 0; i < split.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      // The shift binds tighter than the mask, so this takes one 8-bit channel: blue at 0, green
      // at 8, red at 16.
      int a = static_cast<int>(split[i] >> shift & 255), b = static_cast<int>(blended[i] >> shift & 255);
      // At alpha 254/255 the background adds at most one unit to a channel, and rounding can add
      // another, so only differences above 2 count.
      far += std::abs(a - b) > 2;
    }
  }
  EXPECT_EQ(far, 0);
}

TEST_F(PaintTest, ASwayComesToRestAndThenNoFrameIsDrawn) {
  Image* tree = Solid("Tree", {0, -200}, {40, 400}, kRed);
  // The pivot is the middle of the bottom edge, so the tree stands with its foot at y -200, its
  // top at y 200, and swings about the foot.
  tree->transform().pivot = {0.5f, 0};
  SkeletonAnimation* skeleton = Swaying(&tree->gameObject());
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(renderer_->animating());
  // That is 7.8 seconds, a quarter of a period into the fourth one, which ends at 9.6. The second
  // of frames counted below still falls within it.
  world_.Advance(3 * 2.4 + 0.6);  // into the period over which it dies down
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(renderer_->animating());
  EXPECT_LT(renderer_->paintStats().regionPixels * 4, renderer_->paintStats().outputPixels)
      << "the sway repaints only the tree's region";
  // At the decorations' rate: 12 poses a second, so at 60 frames a second four frames in
  // five draw nothing.
  int drawn = 0;
  // Sixty frames make one second, so the count equals the pose rate. It can come out exact only
  // while each new pose differs on screen from the last, hence the measuring before the tree is at
  // rest.
  for (int i = 0; i < 60; ++i) drawn += Frame() ? 1 : 0;
  EXPECT_EQ(drawn, static_cast<int>(kDecorationPosesPerSecond));
  // Takes the clock to about 11.2 seconds, past the end of the fourth period. The frame after it
  // paints the resting pose, and its result is left unchecked.
  world_.Advance(2.4);
  Frame();
  EXPECT_FALSE(renderer_->animating()) << "at rest";
  // A point 5 below the top of a tree only 40 wide: a lean of about 3 degrees would already move
  // the red away from it.
  EXPECT_TRUE(Near(At({0, 195}), kRed)) << "upright";
  EXPECT_FALSE(Frame(0.5f));
  // A tap starts the swing again.
  skeleton->state().SetAnimation(0, "idle", true);
  // A quarter of a period on, the tree is away from upright, so the new pose differs from the
  // resting one on screen.
  world_.Advance(0.6);
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(renderer_->animating());
}

// A running animation alone must not keep the loop awake; it counts only if it can be seen. The
// menu is added after the tree and covers the whole screen.
TEST_F(PaintTest, ASwayUnderAnOpaqueScreenDoesNotKeepTheLoopDrawing) {
  Image* tree = Solid("Tree", {0, -200}, {40, 400}, kRed);
  tree->transform().pivot = {0.5f, 0};
  Swaying(&tree->gameObject());
  Solid("Menu", {0, 0}, {540, 960}, kCream);
  ASSERT_TRUE(Frame());
  EXPECT_FALSE(renderer_->animating());
  // Long enough for several new poses of the hidden tree, and still nothing is drawn.
  EXPECT_FALSE(Frame(0.6f));
}

// A wheel: a round plate with pieces on it (a box and a label), turning as one.
TEST_F(PaintTest, AWheelTurningIsDrawnFromOnePictureTurnedAhead) {
  Image* plate = Solid("Wheel", {0, 100}, {300, 300}, kCream);
  // Half the plate's side, which makes the square a circle.
  plate->cornerRadius = 150;
  GameObject& wheel = plate->gameObject();
  // Positions of the pieces are relative to the wheel, so its turn carries them round. Both lie
  // well inside the plate's radius of 150.
  Solid("Prize", {0, 90}, {60, 60}, kRed, &wheel);
  Text* label = Box("Value", {0, 30}, {120, 40}, &wheel)->AddComponent<Text>();
  label->fontSize = 28;
  label->color = {0.1f, 0.3f, 0.8f, 1};
  label->SetText("2000");
  wheel.SetTurnsAsOnePicture(true);
  auto turnTo = [&](float degrees) { wheel.transform().localEulerAngles.z = degrees; };
  // Turned before its pictures are made: drawn piece by piece, every piece turned.
  turnTo(-30);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(renderer_->stats().turnedAhead, 0);
  EXPECT_GE(renderer_->paintStats().quadsTurned, 2) << "the plate and the label (the box is two triangles)";
  EXPECT_TRUE(renderer_->animating()) << "the loop runs on while the pictures are made";
  // Shown at rest, its turned pictures are made a few a frame.
  turnTo(0);
  // The cap ends the loop if the pictures are never finished, so the test fails instead of
  // hanging.
  int frames = 0;
  while (renderer_->animating() && frames < 200) Frame(), ++frames;
  EXPECT_LT(frames, 200) << "the pictures get made";
  EXPECT_GE(frames, 2) << "a few a frame, not all in one";

  const struct {
    float degrees;  // the wheel's own angle (counter-clockwise)
    const char* what;
  } angles[] = {{-45, "a segment's angle"},
                {-50, "between two steps"},
                {-1080 - 135, "after whole turns"},
                {90, "the other way"}};
  // For each angle the wheel is drawn from its ready picture, probed at three points, then drawn
  // again piece by piece and compared. The -1215 degrees case must land where -135 does.
  for (auto& a : angles) {
    turnTo(a.degrees);
    ASSERT_TRUE(Frame()) << a.what;
    EXPECT_EQ(renderer_->stats().turnedAhead, 1) << a.what;
    EXPECT_EQ(renderer_->paintStats().quadsTurned, 0) << a.what << ": no piece turned while drawing";
    EXPECT_LE(renderer_->paintStats().quadsDrawn, 3) << a.what << ": the picture, and the background around it";
    // The prize turned with the plate, and the plate round about the pivot.
    const float radians = a.degrees * std::numbers::pi_v<float> / 180;
    // Maps a point given from the wheel's centre to the canvas, turning it counter-clockwise and
    // adding the centre's y of 100. At 90 degrees the prize's (0, 90) lands at (-90, 100).
    auto onWheel = [&](float x, float y) {
      return Vec2{x * std::cos(radians) - y * std::sin(radians), 100 + x * std::sin(radians) + y * std::cos(radians)};
    };
    EXPECT_TRUE(Near(At(onWheel(0, 90)), kRed)) << a.what;
    // A bare part of the plate, opposite the prize and the label.
    EXPECT_TRUE(Near(At(onWheel(0, -100)), kCream)) << a.what;
    // About 163 from the centre, so outside the circle of 150 but inside its 300 by 300 box. A
    // picture painted with filled corners would fail here.
    EXPECT_TRUE(Near(At(onWheel(-115, 115)), renderer_->background))
        << a.what << ": outside the plate, near a corner of its box";
    // It looks as the wheel drawn piece by piece at the step's angle does (but for the
    // texts' edges, a pixel's part either way).
    std::vector<Uint32> fromPicture = Pixels();
    float step = 360.0f / TurnedPicture::kAngles;
    // Goes to the nearest angle a picture is kept for, since the wheel as shown was turned to that
    // and not to the exact angle. With 100 angles, say, the step would be 3.6 degrees and -50
    // would become -50.4.
    turnTo(-std::round(-a.degrees / step) * step);
    // Passing true asks for the exact frame, with the pieces themselves turned, to serve as the
    // reference.
    renderer_->Draw(world_, true);
    std::vector<Uint32> pieceByPiece = Pixels();
    int differing = 0;
    for (size_t i = 0; i < pieceByPiece.size(); ++i) {
      auto channel = [](Uint32 p, int shift) { return static_cast<int>((p >> shift) & 0xff); };
      int most = 0;
      for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(channel(fromPicture[i], shift) - channel(pieceByPiece[i], shift)));
      // A pixel counts as unlike when its worst channel is off by more than 48 of 255, which lets
      // softer differences along edges pass.
      differing += most > 48;
    }
    // The plate covers about 70700 pixels, so fewer than one and a half in a hundred may differ.
    EXPECT_LT(differing, 1000) << a.what << ": pixels unlike the wheel drawn piece by piece";
    // The renderer last drew the reference picture. Dropping it makes the next angle start from a
    // whole frame instead of a change against that picture.
    renderer_->Invalidate();
  }
  // Changed (another prize), it is drawn piece by piece until its new pictures are made.
  label->SetText("5000");
  // The wheel still stands near 90 degrees from the last round, so the frame really needs a turned
  // wheel and cannot use the pictures showing the old text.
  ASSERT_TRUE(Frame());
  EXPECT_EQ(renderer_->stats().turnedAhead, 0);
  EXPECT_TRUE(renderer_->animating());
}

// ---- The region arithmetic alone ----

SDL_Rect R(int x, int y, int w, int h) { return {x, y, w, h}; }

// Each probed pixel must lie within a single rectangle of `by`. Steps are a seventh of each side,
// so for a 20 wide rectangle columns 0, 2 and so on to 18 are probed and the last is not. An empty
// `r` has no pixels and counts as covered.
bool Covered(const std::vector<SDL_Rect>& by, const SDL_Rect& r) {
  // Every pixel of `r` lies in one of `by` (checked on a coarse grid of its pixels).
  for (int y = r.y; y < r.y + r.h; y += std::max(1, r.h / 7)) {
    for (int x = r.x; x < r.x + r.w; x += std::max(1, r.w / 7)) {
      bool in = false;
      for (const SDL_Rect& b : by) in = in || Contains(b, R(x, y, 1, 1));
      if (!in) return false;
    }
  }
  return true;
}

struct MergeCase {
  const char* name;
  std::vector<SDL_Rect> in;
  std::vector<SDL_Rect> expected;  // empty with `count` > 0: only the count is known
  int count;
};
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class MergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, MergedRectanglesCoverEveryChangeWithinTheScreen) {
  const SDL_Rect screen = R(0, 0, 540, 960);
  const MergeCase& c = GetParam();
  // The 4 is the most rectangles that may come back; changes beyond it have to be joined.
  std::vector<SDL_Rect> out = MergeRegions(c.in, screen, 4);
  EXPECT_EQ(static_cast<int>(out.size()), c.count);
  for (const SDL_Rect& r : out) EXPECT_TRUE(Contains(screen, r));
  // Clipped first, because what lies off the screen is never repainted. A change with nothing left
  // after clipping passes by itself.
  for (const SDL_Rect& r : c.in) EXPECT_TRUE(Covered(out, IntersectRects(r, screen)));
  if (!c.expected.empty()) {
    // Must stop the test on a mismatch, as the loop indexes both lists together. The comparison is
    // by position, so the order of the merged rectangles matters too.
    ASSERT_EQ(out.size(), c.expected.size());
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].x, c.expected[i].x);
      EXPECT_EQ(out[i].y, c.expected[i].y);
      EXPECT_EQ(out[i].w, c.expected[i].w);
      EXPECT_EQ(out[i].h, c.expected[i].h);
    }
  }
}

// Lays out 20 by 20 squares five to a row, 100 apart across and 150 down; number 7 sits at (210,
// 160). None touch, so only the limit on the count can make them join.
std::vector<SDL_Rect> Scattered(int n) {
  std::vector<SDL_Rect> out;
  for (int i = 0; i < n; ++i) out.push_back(R(10 + (i % 5) * 100, 10 + (i / 5) * 150, 20, 20));
  return out;
}

// Rectangles that only share an edge join as well: one ending at x 10 and one starting there
// become a single 20 wide one. In the last case the two cover 432000 of 518400 pixels, about 83 in
// a hundred, and the whole screen is given instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeTest,
    ::testing::Values(MergeCase{"nothing", {}, {}, 0}, MergeCase{"empty_ones_dropped", {R(5, 5, 0, 9)}, {}, 0},
                      MergeCase{"overlapping_join", {R(10, 10, 50, 50), R(40, 40, 50, 50)}, {R(10, 10, 80, 80)}, 1},
                      MergeCase{"touching_join", {R(0, 0, 10, 10), R(10, 0, 10, 10)}, {R(0, 0, 20, 10)}, 1},
                      MergeCase{"far_apart_stay_apart",
                                {R(10, 10, 30, 30), R(400, 800, 30, 30)},
                                {R(10, 10, 30, 30), R(400, 800, 30, 30)},
                                2},
                      MergeCase{"clipped_to_the_screen", {R(-20, 950, 60, 40)}, {R(0, 950, 40, 10)}, 1},
                      MergeCase{"many_joined_down_to_the_limit", Scattered(20), {}, 4},
                      MergeCase{"most_of_the_screen_is_the_screen",
                                {R(0, 0, 540, 500), R(0, 520, 540, 300)},
                                {R(0, 0, 540, 960)},
                                1}),
    [](const auto& info) { return std::string(info.param.name); });

// The red value doubles as a label by which a test can tell commands apart. `opaque` is set by
// hand and does not follow from the alpha, so a test may clear it on its own.
PaintCommand FillAt(int x, int y, int w, int h, Uint8 red) {
  PaintCommand c;
  c.kind = PaintCommand::Kind::Fill;
  c.dst = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
  c.color = {red, 0, 0, 255};
  c.opaque = true;
  c.clip = R(0, 0, 540, 960);
  return c;
}

TEST(ChangedRegionsTest, NamesWhatOnlyOneFrameDrawsAndTheWholeScreenForAReordering) {
  const SDL_Rect screen = R(0, 0, 540, 960);
  PaintList before, same, moved, swapped;
  // All four lists begin with the same command, so the differences come only from what is added
  // after it.
  for (PaintList* l : {&before, &same, &moved, &swapped}) l->Add(FillAt(0, 0, 100, 100, 10));
  before.Add(FillAt(50, 50, 100, 100, 20)), before.Add(FillAt(300, 300, 10, 10, 30));
  same.Add(FillAt(50, 50, 100, 100, 20)), same.Add(FillAt(300, 300, 10, 10, 30));
  moved.Add(FillAt(50, 50, 100, 100, 20)), moved.Add(FillAt(320, 300, 10, 10, 30));
  swapped.Add(FillAt(300, 300, 10, 10, 30)), swapped.Add(FillAt(50, 50, 100, 100, 20));

  EXPECT_TRUE(ChangedRegions(before, same, screen).empty());
  std::vector<SDL_Rect> m = ChangedRegions(before, moved, screen);
  ASSERT_EQ(m.size(), 2u) << "where it was and where it is";
  // The lowest and highest x are taken so that the test does not depend on which of the two
  // regions comes first.
  EXPECT_EQ(std::min(m[0].x, m[1].x), 300);
  EXPECT_EQ(std::max(m[0].x, m[1].x), 320);
  // Far apart, the order of two commands makes no difference, but the list cannot know
  // what overlaps what below them: it says the whole screen.
  std::vector<SDL_Rect> s = ChangedRegions(before, swapped, screen);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_TRUE(Contains(s[0], screen));
}

TEST(CullTest, DropsOnlyWhatAnOpaqueCommandDrawnLaterHidesWholly) {
  PaintList list;
  list.Add(FillAt(10, 10, 50, 50, 1));  // wholly under the last one
  PaintCommand seeThrough = FillAt(0, 0, 300, 300, 2);
  // It covers the first command completely but must hide nothing, being see-through. Both are
  // dropped because of the last command alone.
  seeThrough.opaque = false;
  list.Add(seeThrough);                     // wholly under too, translucent itself
  list.Add(FillAt(250, 250, 100, 100, 3));  // only partly under: kept
  list.Add(FillAt(0, 0, 300, 300, 4));
  EXPECT_EQ(list.CullOccluded(), 2);
  ASSERT_EQ(list.commands().size(), 2u);
  // The survivors keep their drawing order, told apart by their red values. The third reaches to
  // 350, beyond the last one's edge at 300.
  EXPECT_EQ(list.commands()[0].color.r, 3);
  EXPECT_EQ(list.commands()[1].color.r, 4);
}

struct SvgCase {
  const char* name;
  const char* svg;
  // Given as fractions of the view box, left and top first, then right and bottom.
  OpaqueArea expected;  // empty: none
};
void PrintTo(const SvgCase& c, std::ostream* os) { *os << c.name; }

class SvgOpacityTest : public ::testing::TestWithParam<SvgCase> {};

// When in doubt the answer has to be no area. Too small an area only costs some blending, while
// too large a one would leave out things that show through.
TEST_P(SvgOpacityTest, TheOpaqueAreaIsTheLargestSolidRectangleOnTheRoot) {
  OpaqueArea got = SvgOpaqueArea(GetParam().svg), want = GetParam().expected;
  if (want.empty()) {
    EXPECT_TRUE(got.empty()) << got.x0 << "," << got.y0 << " " << got.x1 << "," << got.y1;
    return;
  }
  EXPECT_NEAR(got.x0, want.x0, 1e-4);
  EXPECT_NEAR(got.y0, want.y0, 1e-4);
  EXPECT_NEAR(got.x1, want.x1, 1e-4);
  EXPECT_NEAR(got.y1, want.y1, 1e-4);
}

// The sides differ, 100 by 200, so mixing up width and height gives wrong fractions. The macros
// work by joining neighbouring string literals, so `stop2` below has to be a literal too.
#define SVG_ROOT "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 200\">"
#define SKY_GRADIENT(stop2)                                                                  \
  "<defs><linearGradient id=\"sky\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" " \
  "stop-color=\"#123456\"/>" stop2 "</linearGradient></defs>"
constexpr OpaqueArea kWhole{0, 0, 1, 1};
constexpr OpaqueArea kNone{};

// A rectangle at (10, 20) sized 50 by 100 gives 0.1 to 0.6 both ways. With corners of radius 20
// the expected area is set in by 6 units, 0.06 across and 0.03 down: the point (6, 6) is about
// 19.8 from the corner's centre at (20, 20), just inside the curve. A shape without a fill
// attribute is black in SVG, and so solid.
INSTANTIATE_TEST_SUITE_P(
    Cases, SvgOpacityTest,
    ::testing::Values(
        SvgCase{"solid_rect", SVG_ROOT "<rect width=\"100\" height=\"200\" fill=\"#1F6B6B\"/><circle r=\"5\"/></svg>",
                kWhole},
        SvgCase{"whole_box_in_percent",
                SVG_ROOT "<rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\" fill=\"red\"/></svg>", kWhole},
        SvgCase{
            "opaque_gradient_after_a_comment",
            SVG_ROOT SKY_GRADIENT("<stop offset=\"1\" stop-color=\"#2E8B4E\"/>") "<!-- sky -->"
                                                                                 "<rect width=\"100\" height=\"200\" "
                                                                                 "fill=\"url(#sky)\"/></svg>",
            kWhole},
        SvgCase{"a_later_shape_over_a_see_through_one",
                SVG_ROOT "<circle r=\"9\" fill-opacity=\"0.2\"/><rect width=\"100\" height=\"200\"/></svg>", kWhole},
        SvgCase{"part_of_the_box",
                SVG_ROOT "<rect x=\"10\" y=\"20\" width=\"50\" height=\"100\" fill=\"#000\"/></svg>",
                {0.1f, 0.1f, 0.6f, 0.6f}},
        SvgCase{"inside_rounded_corners",
                SVG_ROOT "<rect width=\"100\" height=\"200\" rx=\"20\" fill=\"#000\"/></svg>",
                {0.06f, 0.03f, 0.94f, 0.97f}},
        SvgCase{"the_largest_of_two",
                SVG_ROOT "<rect width=\"10\" height=\"10\"/><rect y=\"100\" width=\"100\" height=\"100\"/></svg>",
                {0, 0.5f, 1, 1}},
        SvgCase{"gradient_fading_out",
                SVG_ROOT SKY_GRADIENT(
                    "<stop offset=\"1\" stop-color=\"#2E8B4E\" stop-opacity=\"0.5\"/>") "<rect width=\"100\" "
                                                                                        "height=\"200\" "
                                                                                        "fill=\"url(#sky)\"/></svg>",
                kNone},
        SvgCase{"translucent_fill",
                SVG_ROOT "<rect width=\"100\" height=\"200\" fill=\"#000\" fill-opacity=\"0.9\"/></svg>", kNone},
        SvgCase{"no_fill", SVG_ROOT "<rect width=\"100\" height=\"200\" fill=\"none\"/></svg>", kNone},
        SvgCase{"moved", SVG_ROOT "<rect width=\"100\" height=\"200\" transform=\"rotate(3)\"/></svg>", kNone},
        SvgCase{"inside_a_group", SVG_ROOT "<g opacity=\"0.5\"><rect width=\"100\" height=\"200\"/></g></svg>", kNone},
        SvgCase{"only_a_definition",
                SVG_ROOT "<defs><rect id=\"r\" width=\"100\" height=\"200\"/></defs><circle r=\"5\"/></svg>", kNone},
        SvgCase{"see_through_root",
                "<svg viewBox=\"0 0 100 200\" opacity=\"0.5\"><rect width=\"100\" height=\"200\"/></svg>", kNone},
        SvgCase{"no_view_box", "<svg width=\"100\" height=\"200\"><rect width=\"100\" height=\"200\"/></svg>", kNone},
        SvgCase{"style_sheet", SVG_ROOT "<style>rect{opacity:.5}</style><rect width=\"100\" height=\"200\"/></svg>",
                kNone},
        SvgCase{"not_svg", "PNG", kNone}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dg::test
