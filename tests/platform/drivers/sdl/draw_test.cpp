// What the renderer draws, checked by sampling pixels of an offscreen frame.
#include <SDL_image.h>

#include <nlohmann/json.hpp>

#include "platform/engine/resources.h"
#include "platform/log/log.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/canvas_group.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/safe_area_inset.h"
#include "platform/engine/ui/skeleton_animation.h"
#include "render_fixture.h"
#include "support/temp_folder.h"

namespace dg::test {
namespace {

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
const Color kWhite{1, 1, 1, 1};

// Canvas coordinates start at the centre with y pointing up, so x runs from -270 to 270 and y from
// -480 to 480. The point {-269, 479} is one unit inside the top left corner.
TEST_F(RenderTest, FrameHasTheCanvasSizeAndItsBackground) {
  Draw();
  EXPECT_EQ(renderer_->viewport().pixelWidth, 540);
  EXPECT_EQ(renderer_->viewport().pixelHeight, 960);
  EXPECT_TRUE(IsBackground({0, 0}));
  EXPECT_TRUE(IsBackground({-269, 479}));
}

TEST_F(RenderTest, InactiveObjectsAndTheirChildrenAreNotDrawn) {
  Image* parent = Solid("Parent", {-100, 0}, {100, 100}, kRed);
  // The child's position is relative to its parent: {-100, 0} plus {0, 150} gives {-100, 150}. It
  // lies wholly outside the parent's square, so each sample below sees just one of the two.
  Solid("Child", {0, 150}, {60, 60}, kBlue, &parent->gameObject());
  Draw();
  ASSERT_TRUE(Near(At({-100, 0}), kRed));
  ASSERT_TRUE(Near(At({-100, 150}), kBlue));
  // Only the parent is switched off; the child must vanish with it.
  parent->gameObject().SetActive(false);
  Draw();
  EXPECT_TRUE(IsBackground({-100, 0}));
  EXPECT_TRUE(IsBackground({-100, 150}));
}

TEST_F(RenderTest, ChildrenDrawOverTheirParentAndLaterSiblingsOnTop) {
  Image* parent = Solid("Parent", {0, 0}, {200, 200}, kRed);
  Solid("Child", {0, 0}, {100, 100}, kBlue, &parent->gameObject());
  Solid("Later", {60, 60}, {100, 100}, kWhite);  // a later root covers the parent's corner
  Draw();
  // The parent spans -100 to 100, the child -50 to 50 and the later root 10 to 110 on both axes.
  // So {-80, -80} lies in the parent alone, {-20, -20} in parent and child, and {90, 90} in parent
  // and later root.
  EXPECT_TRUE(Near(At({-80, -80}), kRed));
  EXPECT_TRUE(Near(At({-20, -20}), kBlue));
  EXPECT_TRUE(Near(At({90, 90}), kWhite));
}

TEST_F(RenderTest, RotationTurnsWhatIsDrawn) {
  Image* bar = Solid("Bar", {0, 0}, {200, 20}, kRed);
  Draw();
  // Unturned, the bar reaches 100 to either side but only 10 up and down, so 80 is inside along x
  // and outside along y.
  EXPECT_TRUE(Near(At({80, 0}), kRed));
  EXPECT_TRUE(IsBackground({0, 80}));
  bar->transform().localEulerAngles = {0, 0, 90};
  Draw();
  EXPECT_TRUE(IsBackground({80, 0}));
  EXPECT_TRUE(Near(At({0, 80}), kRed));
  // A positive angle turns anticlockwise. The point {56, 56} is about 79 from the centre along the
  // turned bar, inside its 100; {56, -56} is as far away across it, well beyond the half thickness
  // of 10.
  bar->transform().localEulerAngles = {0, 0, 45};
  Draw();
  EXPECT_TRUE(Near(At({56, 56}), kRed));
  EXPECT_TRUE(IsBackground({56, -56}));
}

TEST_F(RenderTest, RotationTurnsPicturesToo) {
  Image* card = Box("Card", {0, 0}, {160, 100})->AddComponent<Image>();
  card->sprite = "Art/card.svg";
  Draw();
  // Half the card is 80 wide and 50 high, so a distance of 70 is inside along x and outside along
  // y until the quarter turn swaps them.
  EXPECT_FALSE(IsBackground({70, 0}));
  EXPECT_TRUE(IsBackground({0, 70}));
  card->transform().localEulerAngles = {0, 0, 90};
  Draw();
  EXPECT_TRUE(IsBackground({70, 0}));
  EXPECT_FALSE(IsBackground({0, 70}));
}

struct FillCase {
  const char* name;
  Image::FillMethod method;
  // What the number means depends on the method. In the cases below Horizontal takes 0 as left and
  // 1 as right, Vertical 0 as bottom and 1 as top, and Radial360 0 as bottom and 2 as top.
  int origin;
  bool clockwise;
  float amount;
  std::vector<Vec2> filled, empty;  // offsets from the centre of a 200 x 200 image
};

// Each case runs once per shape, so 8 fills times 3 shapes make 24 tests.
class FillTest : public RenderTest, public ::testing::WithParamInterface<std::tuple<FillCase, int>> {};

TEST_P(FillTest, FillAmountShowsThePartFromTheOrigin) {
  // Shape 0 is the plain rectangle, 1 has rounded corners and 2 is a picture; the same points must
  // be filled or empty in all three.
  const auto& [c, shape] = GetParam();
  Image* img = Solid("Fill", {0, 0}, {200, 200}, kRed);
  if (shape == 1) img->cornerRadius = 20;  // through the rounded mask
  if (shape == 2) img->sprite = "Art/cell.svg";
  img->type = Image::Type::Filled;
  img->fillMethod = c.method;
  img->fillOrigin = c.origin;
  img->fillClockwise = c.clockwise;
  img->SetFillAmount(c.amount);
  Draw();
  for (Vec2 p : c.filled) EXPECT_FALSE(IsBackground(p)) << c.name << " shape " << shape << " at " << p.x << "," << p.y;
  for (Vec2 p : c.empty) EXPECT_TRUE(IsBackground(p)) << c.name << " shape " << shape << " at " << p.x << "," << p.y;
}

// The image spans -100 to 100. A quarter filled from the bottom ends at y = -50, so -80 is painted
// and -20 is not. A clockwise quarter from the top sweeps the upper right square; three quarters
// leave only the upper left one empty. Anticlockwise from the bottom, a quarter covers the lower
// right.
INSTANTIATE_TEST_SUITE_P(
    Methods, FillTest,
    ::testing::Combine(
        ::testing::Values(
            FillCase{"left half", Image::FillMethod::Horizontal, 0, true, 0.5f, {{-50, 0}}, {{50, 0}}},
            FillCase{"right half", Image::FillMethod::Horizontal, 1, true, 0.5f, {{50, 0}}, {{-50, 0}}},
            FillCase{"bottom quarter", Image::FillMethod::Vertical, 0, true, 0.25f, {{0, -80}}, {{0, -20}, {0, 50}}},
            FillCase{"top half", Image::FillMethod::Vertical, 1, true, 0.5f, {{0, 50}}, {{0, -50}}},
            FillCase{"radial top clockwise quarter",
                     Image::FillMethod::Radial360,
                     2,
                     true,
                     0.25f,
                     {{40, 40}},
                     {{-40, 40}, {40, -40}, {-40, -40}}},
            FillCase{"radial bottom anticlockwise quarter",
                     Image::FillMethod::Radial360,
                     0,
                     false,
                     0.25f,
                     {{40, -40}},
                     {{-40, -40}, {40, 40}, {-40, 40}}},
            FillCase{"radial three quarters",
                     Image::FillMethod::Radial360,
                     2,
                     true,
                     0.75f,
                     {{40, 40}, {40, -40}, {-40, -40}},
                     {{-40, 40}}},
            FillCase{"empty", Image::FillMethod::Horizontal, 0, true, 0.0f, {}, {{-50, 0}, {50, 0}}}),
        ::testing::Values(0, 1, 2)));

// Eight equal letters make two runs of the same width, so the colour should change at the middle
// of the line.
TEST_F(RenderTest, ColourTagDrawsItsRunInThatColour) {
  GameObject* o = Box("Label", {0, 0}, {500, 80});
  Text* t = o->AddComponent<Text>();
  t->fontSize = 60;
  t->bold = true;
  t->color = {0, 0, 0, 1};
  t->SetText("MMMM<color=#FF0000>MMMM</color>");
  Draw();
  // The label is sampled every 2 units, 241 columns by 31 rows. The thresholds count only clearly
  // red or clearly black samples, so blended edge pixels fall into neither count.
  int red = 0, black = 0, redOnLeft = 0;
  for (float x = -240; x <= 240; x += 2)
    for (float y = -30; y <= 30; y += 2) {
      Color c = At({x, y});
      bool isRed = c.r > 0.8f && c.g < 0.25f && c.b < 0.25f;
      if (isRed) ++red;
      if (isRed && x < 0) ++redOnLeft;
      if (c.r < 0.2f && c.g < 0.2f && c.b < 0.2f) ++black;
    }
  EXPECT_GT(red, 50);
  EXPECT_GT(black, 50);
  EXPECT_LT(redOnLeft, red / 10);  // the tagged run is the right half
}

TEST_F(RenderTest, TextWrapsInsideItsRectangleAndFollowsItsAlignment) {
  Text* t = Box("Label", {0, 0}, {200, 300})->AddComponent<Text>();
  t->fontSize = 30;
  t->color = {0, 0, 0, 1};
  t->alignment = TextAnchor::UpperLeft;
  t->SetText("one two three four five six");
  Draw();
  // Tells whether a block holds at least one dark sample. The text is black, so the red channel is
  // enough, as long as the background's red stays at 0.4 or above.
  auto inked = [&](float y0, float y1, float x0, float x1) {
    for (float y = y0; y <= y1; y += 2)
      for (float x = x0; x <= x1; x += 2)
        if (At({x, y}).r < 0.4f) return true;
    return false;
  };
  // The rectangle spans -100 to 100 across and -150 to 150 up, so the first line starts just below
  // y = 150.
  EXPECT_TRUE(inked(110, 150, -100, 0));      // the first line at the top left
  EXPECT_TRUE(inked(20, 110, -100, 0));       // more lines below it: the text wrapped
  EXPECT_FALSE(inked(-150, -60, -100, 100));  // nothing near the bottom
  EXPECT_FALSE(inked(-150, 150, 105, 200));   // nothing beyond the right edge
}

TEST_F(RenderTest, GroupAlphaFadesTheSubtree) {
  GameObject* group = Box("Group", {0, 0}, {200, 200});
  group->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  Solid("Child", {0, 0}, {100, 100}, kRed, group);
  Draw();
  Color c = At({0, 0});
  Color bg = renderer_->background;
  // Half the child's red lies over half the background. The child has no green of its own, so only
  // the background's half is left in that channel.
  EXPECT_NEAR(c.r, 0.5f * 1 + 0.5f * bg.r, 0.03f);
  EXPECT_NEAR(c.g, 0.5f * bg.g, 0.03f);
  // The child's own colour is never changed; the group's alpha alone hides it.
  group->GetComponent<CanvasGroup>()->SetAlpha(0);
  Draw();
  EXPECT_TRUE(IsBackground({0, 0}));
}

TEST_F(RenderTest, RectMaskClipsChildren) {
  GameObject* view = Box("View", {0, 0}, {100, 100});
  Solid("Wide", {0, 0}, {300, 60}, kRed, view);
  Draw();
  // The child reaches 150 to each side and the view only 50. Before the mask is added the child
  // shows at 120, which proves that a parent alone does not clip.
  ASSERT_TRUE(Near(At({120, 0}), kRed));
  view->AddComponent<RectMask>();
  Draw();
  EXPECT_TRUE(Near(At({40, 0}), kRed));
  EXPECT_TRUE(IsBackground({120, 0}));
}

TEST_F(RenderTest, ButtonsShowPressedAndDisabledLooks) {
  Image* face = Solid("Button", {0, 0}, {200, 100}, kWhite);
  Button* b = face->gameObject().AddComponent<Button>();
  Draw();
  Color normal = At({0, 0});
  // No release follows yet, so the button is still held when the next frame is drawn.
  b->OnPointerDown({});
  Draw();
  Color pressed = At({0, 0});
  // The face's edge is at 100, so background at 98 means the pressed width is below 98 percent.
  EXPECT_TRUE(IsBackground({98, 0})) << "a pressed button shrinks a little";
  // The release comes before the button is disabled, so the next frame shows the disabled look
  // without the pressed one.
  b->OnPointerUp({});
  b->SetInteractable(false);
  Draw();
  Color disabled = At({0, 0});
  EXPECT_TRUE(Near(normal, kWhite));
  EXPECT_LT(pressed.r, normal.r - 0.1f);
  EXPECT_FALSE(Near(disabled, normal));
  EXPECT_FALSE(Near(disabled, pressed, 0.02f));
}

TEST_F(RenderTest, SkeletonTapSquashesTheSubtree) {
  Image* tree = Solid("Tree", {0, -100}, {100, 200}, kRed);
  // With the pivot at the bottom centre, the position names the foot of the tree: it stands from y
  // = -100 to 100, and a squash leaves the foot in place.
  tree->transform().pivot = {0.5f, 0};
  auto* skeleton = tree->gameObject().AddComponent<SkeletonAnimation>();
  skeleton->state().SetMotion("press", {MotionShape::Squash, 0.35f});
  // No motion is set for "none", so the first frame shows the tree at rest, with {0, 95} just
  // below its top.
  skeleton->state().SetAnimation(0, "none", true);
  Draw();
  ASSERT_TRUE(Near(At({0, 95}), kRed));
  skeleton->state().SetAnimation(0, "press", false);
  world_.Advance(skeleton->state().Duration("press") / 6);  // the deepest squash
  renderer_->Draw(world_, true);
  EXPECT_TRUE(IsBackground({0, 95})) << "the top comes down while squashed";
  // At rest the side is at x = 50, so paint at 53 shows that the tree has become wider.
  EXPECT_FALSE(IsBackground({53, 10})) << "and the sides bulge";
}

TEST_F(RenderTest, SkeletonIdleSwaysOverTime) {
  Image* tree = Solid("Tree", {0, -200}, {20, 400}, kRed);
  tree->transform().pivot = {0.5f, 0};
  auto* skeleton = tree->gameObject().AddComponent<SkeletonAnimation>();
  skeleton->state().SetMotion("rest", {MotionShape::Sway, 2.4f});
  skeleton->state().SetAnimation(0, "rest", true);
  Draw();
  EXPECT_TRUE(renderer_->animating());
  // After a quarter of the loop the lean is expected to be at its greatest.
  float quarter = skeleton->state().Duration("rest") / 4;
  world_.Advance(quarter);
  renderer_->Draw(world_, true);
  // Two degrees at the top of a 400-pixel trunk move it by about 14 pixels.
  EXPECT_TRUE(IsBackground({0, 195}) || IsBackground({4, 195}) || IsBackground({-4, 195}));
  // The trunk is 20 wide. Moved by about 14, its top covers roughly 4 to 24 on one side, so one of
  // these two points must be painted; the direction of the first lean is left open.
  EXPECT_FALSE(IsBackground({-12, 195}) && IsBackground({12, 195}));
}

TEST_F(RenderTest, AnAnimationWithoutAMotionStandsStillAndGivesWayToTheQueuedOne) {
  Image* tree = Solid("Tree", {0, -100}, {100, 200}, kRed);
  tree->transform().pivot = {0.5f, 0};
  auto* skeleton = tree->gameObject().AddComponent<SkeletonAnimation>();
  skeleton->state().SetMotion("rest", {MotionShape::Sway, 2.4f});
  skeleton->state().SetAnimation(0, "unnamed", false);
  // Queued behind "unnamed" with no delay, so it starts as soon as that one gives way.
  skeleton->state().AddAnimation(0, "rest", true, 0);
  Draw();
  EXPECT_TRUE(Near(At({0, 95}), kRed)) << "no motion for a name without one";
  // A tenth of a second is enough for the change, so a name without a motion must not hold up the
  // queue for longer.
  world_.Advance(0.1f);
  EXPECT_EQ(skeleton->state().current(), "rest");
  EXPECT_TRUE(skeleton->state().loop());
}

TEST_F(RenderTest, SvgArtIsDrawnAtItsSize) {
  Image* d = Box("Diamond", {0, 0}, {100, 100})->AddComponent<Image>();
  d->sprite = "Art/diamond.svg";
  Draw();
  EXPECT_FALSE(IsBackground({0, 0}));
  // The picture reaches 50 from the centre, so 60 is just outside it.
  EXPECT_TRUE(IsBackground({0, 60}));
  // The count belongs to the latest frame, not to the renderer's lifetime: it is at least 1 here
  // and back to 0 after the second Draw.
  EXPECT_GE(renderer_->stats().artRasterised, 1);
  Draw();
  EXPECT_EQ(renderer_->stats().artRasterised, 0) << "the raster is cached";
  d->color = {1, 0, 0, 1};  // the tint multiplies the picture
  Draw();
  // Multiplying by pure red brings green and blue to zero whatever the picture's colours are.
  Color c = At({0, 0});
  EXPECT_LT(c.g, 0.05f);
  EXPECT_LT(c.b, 0.05f);
}

TEST_F(RenderTest, MissingArtIsLoggedAndDrawnAsAPlainShape) {
  // The capture must be in place before Draw, where the missing file is noticed.
  LogCapture capture;
  Image* img = Box("Missing", {0, 0}, {80, 80})->AddComponent<Image>();
  img->sprite = "Art/not_there.svg";
  img->color = kRed;
  Draw();
  EXPECT_TRUE(capture.Contains("Art/not_there.svg"));
  EXPECT_TRUE(Near(At({0, 0}), kRed));
}

TEST_F(RenderTest, FocusedInputFieldShowsACaret) {
  GameObject* field = Box("Field", {0, 0}, {300, 60});
  Text* label = Box("Text", {0, 0}, {300, 60}, field)->AddComponent<Text>();
  label->color = {0, 0, 0, 1};
  label->alignment = TextAnchor::MiddleLeft;
  auto* input = field->AddComponent<InputField>();
  input->textComponent = label;
  Draw();
  int x, y, w, h;
  // Without focus there is no caret, and CaretRect returns false.
  EXPECT_FALSE(renderer_->CaretRect(x, y, w, h));
  input->Focus();
  input->SetText("ab");
  // The caret's rectangle comes from the last drawn frame, so a Draw has to follow the focus and
  // the new text.
  Draw();
  ASSERT_TRUE(renderer_->CaretRect(x, y, w, h));
  // The rectangle is in output pixels, which is what ReadPixel takes, so no conversion from canvas
  // units is needed. Half the height avoids the caret's ends.
  Color c = renderer_->ReadPixel(x, y + h / 2);
  EXPECT_LT(c.r, 0.3f) << "the caret is drawn in the text's colour";
  input->Blur();
}

TEST_F(RenderTest, ScreenshotOfATemplateShowsItsWidgets) {
  nlohmann::json panel = nlohmann::json::parse(R"({
    "name": "Panel", "rect": {"anchor": "center", "pos": [0, 100], "size": [400, 300]},
    "components": [{"type": "Image", "sprite": "Art/panel.svg"}],
    "children": [
      {"name": "Title", "rect": {"anchor": "top", "pos": [0, -40], "size": [300, 50]},
       "components": [{"type": "Text", "text": "Hello", "fontSize": 36, "color": "#4A3B2A"}]},
      {"name": "Ok", "rect": {"anchor": "bottom", "pos": [0, 60], "size": [200, 80]},
       "components": [{"type": "Image", "sprite": "Art/button_green.svg"}, {"type": "Button"}]}
    ]})");
  // The panel is centred at y = 100 and 300 high, so it spans -50 to 250. The button sits 60 above
  // the panel's lower edge, at y = 10, and spans -30 to 50, which puts {-60, -10} on it.
  ASSERT_TRUE(world_.resources().InstantiateJson(panel, nullptr, "test panel"));
  Draw();
  const testing::TempFolder folder("dg-render");
  const std::string file = folder.Child("shot.png");
  std::string error;
  ASSERT_TRUE(renderer_->SavePng(file, &error)) << error;
  SDL_Surface* png = IMG_Load(file.c_str());
  ASSERT_TRUE(png) << IMG_GetError();
  EXPECT_EQ(png->w, 540);
  EXPECT_EQ(png->h, 960);
  // The loaded picture may have another pixel layout; after the conversion each pixel is one
  // 32-bit value, which the lookup below relies on.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
  auto pixel = [&](Vec2 canvas) {
    Vec2 p = renderer_->viewport().CanvasToPixel(canvas);
    // The pitch counts bytes per row and may include padding; divided by 4 it gives the step
    // between rows in pixels.
    Uint32 v = static_cast<Uint32*>(rgba->pixels)[static_cast<int>(p.y) * rgba->pitch / 4 + static_cast<int>(p.x)];
    Uint8 r, g, b, a;
    SDL_GetRGBA(v, rgba->format, &r, &g, &b, &a);
    return Color{r / 255.0f, g / 255.0f, b / 255.0f, 1};
  };
  Color bg = renderer_->background;
  EXPECT_FALSE(Near(pixel({0, 100}), bg)) << "the panel";
  EXPECT_FALSE(Near(pixel({-60, -10}), bg)) << "the button";
  EXPECT_TRUE(Near(pixel({0, -200}), bg, 0.02f)) << "below the panel";
  EXPECT_TRUE(Near(pixel({250, 400}), bg, 0.02f)) << "a corner of the canvas";
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(png);
}

TEST(ViewportTest, LetterboxesThePortraitCanvasAndMapsBothWays) {
  Viewport wide = Viewport::Fit({540, 960}, 1920, 1080);
  // The smaller ratio decides: 1080 / 960 = 1.125 against 1920 / 540 = 3.56. The canvas is then
  // 607.5 pixels wide, which leaves a bar of 656.25 on each side, and x = 10 falls into the left
  // one.
  EXPECT_FLOAT_EQ(wide.scale, 1.125f);
  EXPECT_FLOAT_EQ(wide.offsetY, 0);
  EXPECT_FLOAT_EQ(wide.offsetX, (1920 - 540 * 1.125f) / 2);
  EXPECT_FALSE(wide.OnCanvas({10, 500}));
  EXPECT_TRUE(wide.OnCanvas({960, 540}));
  Vec2 p = wide.CanvasToPixel({100, -200});
  Vec2 back = wide.PixelToCanvas(p);
  EXPECT_NEAR(back.x, 100, 1e-3);
  EXPECT_NEAR(back.y, -200, 1e-3);
  Viewport tall = Viewport::Fit({540, 960}, 1080, 2400);
  EXPECT_FLOAT_EQ(tall.scale, 2);
  // Here the width decides: 1080 / 540 = 2. The canvas takes 1920 of the 2400 pixels, so its top
  // edge, y = 480, lands on pixel row 240.
  EXPECT_FLOAT_EQ(tall.offsetY, (2400 - 1920) / 2.0f);
  Vec2 top = tall.CanvasToPixel({0, 480});
  EXPECT_FLOAT_EQ(top.x, 540);
  EXPECT_FLOAT_EQ(top.y, 240);
}

// The design canvas takes the output's shape between a 9:21 phone and a 3:4 tablet, so
// nothing is left for bars there; beyond them the bars stay on the long sides.
TEST(ViewportTest, TheCanvasTakesTheOutputsShapeFrom9By21To3By4) {
  // One side of the design is always kept. A taller output keeps the width of 540 and gains
  // height: 540 * 915 / 412 is about 1199. A wider one keeps the height of 960 and gains width:
  // 960 * 768 / 1024 = 720.
  struct Case {
    int w, h;
    Vec2 canvas;
    const char* what;
  } cases[] = {
      {540, 960, {540, 960}, "the design's own shape"},
      {1080, 1920, {540, 960}, "the same shape, larger"},
      {412, 915, {540, 540 * 915 / 412.0f}, "a 412 x 915 phone"},
      {540, 1260, {540, 1260}, "9:21"},
      {300, 1000, {540, 1260}, "narrower than 9:21: as tall as 9:21"},
      {768, 1024, {720, 960}, "a 3:4 tablet"},
      {1920, 1080, {720, 960}, "a landscape window: as wide as 3:4"},
  };
  for (const Case& c : cases) {
    Vec2 canvas = Viewport::CanvasFor({540, 960}, c.w, c.h);
    EXPECT_NEAR(canvas.x, c.canvas.x, 0.01f) << c.what;
    EXPECT_NEAR(canvas.y, c.canvas.y, 0.01f) << c.what;
    Viewport v = Viewport::Fit(canvas, c.w, c.h);
    // Cross-multiplied integers avoid rounding, so the limits themselves count as within: for 540
    // x 1260 both sides of the first comparison are 11340.
    const bool within = c.w * 21 >= c.h * 9 && c.w * 4 <= c.h * 3;
    if (within) {
      EXPECT_NEAR(v.offsetX, 0, 0.5f) << c.what;
      EXPECT_NEAR(v.offsetY, 0, 0.5f) << c.what;
    }
  }
  // A zero size has no shape to follow, so the design size comes back unchanged.
  EXPECT_EQ(Viewport::CanvasFor({540, 960}, 0, 0), (Vec2{540, 960})) << "an output not there yet";
}

TEST(ViewportTest, SafeInsetsLeaveOutWhatABarAlreadyCovers) {
  // 1080 x 2400 (9:20) fills the canvas (540 x 1200) at scale 2: the insets halve.
  Viewport phone = Viewport::Fit(Viewport::CanvasFor({540, 960}, 1080, 2400), 1080, 2400);
  // The insets are given in output pixels, top first and then bottom, and come back in canvas
  // units: 96 / 2 = 48 and 48 / 2 = 24.
  World::EdgeInsets in = phone.SafeInsets({96, 48, 0, 0});
  EXPECT_FLOAT_EQ(in.top, 48);
  EXPECT_FLOAT_EQ(in.bottom, 24);
  // 1080 x 3000 is taller than 9:21: bars of 90 pixels above and below already clear 90.
  Viewport taller = Viewport::Fit(Viewport::CanvasFor({540, 960}, 1080, 3000), 1080, 3000);
  // The canvas stops at 540 x 1260, which is 2520 pixels high at scale 2, so 480 are left for two
  // bars of 240.
  ASSERT_NEAR(taller.offsetY, 240, 0.5f);
  in = taller.SafeInsets({96, 300, 0, 0});
  // The bar of 240 covers the whole top inset of 96, and the result stops at zero instead of going
  // negative. At the bottom 300 - 240 = 60 pixels remain, or 30 canvas units.
  EXPECT_FLOAT_EQ(in.top, 0);
  EXPECT_NEAR(in.bottom, 30, 0.01f);
}

// A phone-shaped output: the backgrounds anchored to the canvas's edges reach the output's
// every edge, and the game area in the middle keeps its size.
TEST_F(RenderTest, APhoneShapedScreenIsCoveredToEveryEdge) {
  RendererOptions options;
  options.artOnWorker = false;
  options.width = 412;
  options.height = 915;
  std::string error;
  // This replaces the fixture's renderer; the world stays the same and takes its canvas size from
  // the new output.
  renderer_ = Renderer::Create(options, &error);
  ASSERT_TRUE(renderer_) << error;
  const Color sky{0.2f, 0.6f, 0.3f, 1}, bar{0.9f, 0.5f, 0.1f, 1}, board{0.4f, 0.2f, 0.1f, 1};
  // The size is added to the span between the anchors. With anchors at 0 and 1 on both axes, a
  // size of zero fills the canvas exactly, whatever its shape.
  Image* back = Solid("Back", {0, 0}, {0, 0}, sky);
  back->transform().anchorMin = {0, 0};
  back->transform().anchorMax = {1, 1};
  Image* top = Solid("Top", {0, 0}, {0, 96}, bar);
  top->transform().anchorMin = {0, 1};
  top->transform().anchorMax = {1, 1};
  // With the pivot on its upper edge, the bar hangs down from the top of the canvas.
  top->transform().pivot = {0.5f, 1};
  Solid("Board", {0, 0}, {400, 400}, board);
  Draw();
  EXPECT_NEAR(world_.CanvasSize().y, 540 * 915 / 412.0f, 0.01f);
  // These are output pixels with y pointing down, so 411 and 914 are the last column and the last
  // row.
  for (auto [x, y] : {std::pair{0, 914}, std::pair{411, 914}, std::pair{0, 450}, std::pair{411, 450}})
    EXPECT_TRUE(Near(renderer_->ReadPixel(x, y), sky)) << x << "," << y << ": the background, no bar";
  for (auto [x, y] : {std::pair{0, 0}, std::pair{411, 0}, std::pair{205, 2}})
    EXPECT_TRUE(Near(renderer_->ReadPixel(x, y), bar)) << x << "," << y << ": the top bar reaches the edge";
  const float scale = renderer_->viewport().scale;
  EXPECT_TRUE(Near(renderer_->ReadPixel(206, 457), board));
  // The scale is 412 / 540, about 0.763. The board's half width of 200 becomes roughly 153 pixels,
  // so 195 canvas units from the middle is still just inside.
  EXPECT_TRUE(Near(renderer_->ReadPixel(static_cast<int>(206 + 195 * scale), 457), board)) << "its width kept";
}

// The safe area: a bar at the top grows by the inset (its picture still at the edge) and
// its children move down by it; a button at the bottom moves up by its inset; back to no
// inset, everything is where it was.
TEST_F(RenderTest, RowsKeepClearOfTheSafeAreaWhileTheirBarsReachTheEdge) {
  GameObject* bar = Box("Bar", {0, 0}, {0, 96});
  bar->transform().anchorMin = {0, 1};
  bar->transform().anchorMax = {1, 1};
  bar->transform().pivot = {0.5f, 1};
  SafeAreaInset* grow = bar->AddComponent<SafeAreaInset>();
  // With grow set, the inset is added to the height and the top edge stays put; the button below
  // leaves it unset and is moved instead.
  grow->grow = true;
  GameObject* middle = Box("Middle", {10, -4}, {200, 58}, bar);  // anchored at the bar's centre
  // The two children are anchored differently on purpose of the check: when the bar grows by 40,
  // its centre drops by 20 but its top edge not at all. Both must still end up exactly 40 lower,
  // so the correction has to depend on the anchor.
  GameObject* high = Box("High", {0, -10}, {40, 20}, bar);
  high->transform().anchorMin = high->transform().anchorMax = {0.5f, 1};
  GameObject* button = Box("Button", {0, 42}, {166, 66});
  button->transform().anchorMin = button->transform().anchorMax = {0.5f, 0};
  button->AddComponent<SafeAreaInset>()->edge = SafeAreaInset::Edge::Bottom;
  // This step runs with no inset, so the positions read next are the resting ones that later
  // checks compare with.
  world_.Step(1.0f / 60.0f);
  const float middleY = middle->transform().position().y, highY = high->transform().position().y;
  // The bar's pivot is on its upper edge, so its position is that edge.
  const float buttonY = button->transform().position().y, barTop = bar->transform().position().y;

  world_.SetSafeInsets({40, 30, 0, 0});
  world_.Step(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(bar->transform().position().y, barTop) << "the bar still starts at the edge";
  // 96 of its own plus the top inset of 40.
  EXPECT_FLOAT_EQ(bar->transform().rect().height, 136);
  EXPECT_FLOAT_EQ(middle->transform().position().y, middleY - 40);
  EXPECT_FLOAT_EQ(high->transform().position().y, highY - 40);
  EXPECT_FLOAT_EQ(button->transform().position().y, buttonY + 30);
  // A second step with the same insets must not add the shift again.
  world_.Step(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(middle->transform().position().y, middleY - 40) << "applied once";

  // Clearing the insets must undo the changes completely, so the resting height and positions have
  // to be remembered or recomputed, not lost.
  world_.SetSafeInsets({});
  world_.Step(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(bar->transform().rect().height, 96);
  EXPECT_FLOAT_EQ(middle->transform().position().y, middleY);
  EXPECT_FLOAT_EQ(high->transform().position().y, highY);
  EXPECT_FLOAT_EQ(button->transform().position().y, buttonY);
}

}  // namespace
}  // namespace dg::test
