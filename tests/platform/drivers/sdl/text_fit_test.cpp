// Texts fit their boxes: a text too large for its box shrinks, down to a floor, and then
// abbreviates; a text that fits is drawn at its own size; the player's text size scales
// every text and the fit holds at it too.
#include <SDL_ttf.h>

#include <algorithm>
#include <string>

#include "platform/locale/catalogue.h"
#include "platform/drivers/sdl/font_library.h"
#include "render_fixture.h"

namespace dg::test {
namespace {

class TextFitTest : public RenderTest {
 protected:
  void TearDown() override {
    if (reference_) TTF_CloseFont(reference_);
    RenderTest::TearDown();
  }
  // The width of `text` drawn in one piece by the game's face at `px`.
  int WidthAt(const std::string& text, int px) {
    if (reference_) TTF_CloseFont(reference_);
    reference_ = TTF_OpenFont(FindFontFile("DejaVu Sans").c_str(), px);
    EXPECT_TRUE(reference_);
    TTF_SetFontHinting(reference_, TTF_HINTING_LIGHT);
    int w = 0, h = 0;
    TTF_SizeUTF8(reference_, text.c_str(), &w, &h);
    return w;
  }
  bool Inked(int x, int y) const {
    Color c = renderer_->ReadPixel(x, y), bg = renderer_->background;
    return std::max({std::abs(c.r - bg.r), std::abs(c.g - bg.g), std::abs(c.b - bg.b)}) > 0.2f;
  }
  struct Ink {
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    bool any() const { return right >= left; }
  };
  Ink InkedArea() const {
    Ink ink;
    for (int y = 0; y < renderer_->viewport().pixelHeight; ++y)
      for (int x = 0; x < renderer_->viewport().pixelWidth; ++x)
        if (Inked(x, y)) {
          ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
          ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
  }
  // A black one-line label whose box is `width` x `height` output pixels, its left edge at
  // output column kLeft.
  Text* Label(const std::string& text, int px, int width, int height, TextAnchor anchor = TextAnchor::MiddleLeft) {
    const float left = kLeft - renderer_->viewport().pixelWidth / 2.0f;
    Text* t = Box("Label", {left + width / 2.0f, 0}, {static_cast<float>(width), static_cast<float>(height)})
                  ->AddComponent<Text>();
    t->fontSize = px;
    t->color = {0, 0, 0, 1};
    t->alignment = anchor;
    t->wrap = false;
    t->SetText(text);
    return t;
  }

  // Draws `text` at `px` in a box `box` pixels wide (60 tall) and checks that its ink
  // stays inside the box.
  Ink DrawnInBox(const std::string& text, int px, int box) {
    Label(text, px, box, 60);
    Draw();
    Ink ink = InkedArea();
    EXPECT_TRUE(ink.any()) << "nothing drawn";
    EXPECT_GE(ink.left, kLeft);
    EXPECT_LT(ink.right, kLeft + box);
    return ink;
  }

  static constexpr int kLeft = 40;
  TTF_Font* reference_ = nullptr;
};

const std::string kTitle = "WELCOME BACK HOME";

TEST_F(TextFitTest, ATextThatFitsIsDrawnAtItsOwnSize) {
  const int width = WidthAt(kTitle, 30);
  Label(kTitle, 30, width + 8, 60);
  Draw();
  Ink ink = InkedArea();
  ASSERT_TRUE(ink.any());
  EXPECT_NEAR(ink.right - ink.left + 1, width, 4);
}

TEST_F(TextFitTest, ATextTooWideForItsBoxShrinksInsideIt) {
  const int width = WidthAt(kTitle, 30);
  const int box = width * 4 / 5;
  Ink ink = DrawnInBox(kTitle, 30, box);
  // Shrunk, not cut: nearly the box's width is inked, and all on one line.
  EXPECT_GT(ink.right - ink.left + 1, box * 9 / 10);
  EXPECT_LT(ink.bottom - ink.top, 30);
}

TEST_F(TextFitTest, BelowTheFloorSizeATextAbbreviatesInsideItsBox) {
  const int width = WidthAt(kTitle, 30);
  const int box = width / 4;  // even at three fifths of its size it is twice too wide
  Ink ink = DrawnInBox(kTitle, 30, box);
  // At the floor size (18 px), not smaller: the capitals stand at least 12 pixels tall.
  EXPECT_GE(ink.bottom - ink.top + 1, 12);
}

// The fit found for one text is not lent to another of the same words and box but a wider
// look: a bold label after a regular one that just fits still shrinks into the box.
TEST_F(TextFitTest, ABoldTextFitsOnItsOwnAfterARegularOneOfTheSameWords) {
  const int box = WidthAt(kTitle, 30) + 8;
  Label(kTitle, 30, box, 60);
  Draw();
  ASSERT_TRUE(InkedArea().any());
  world_.Destroy(world_.roots().front().get());
  Label(kTitle, 30, box, 60)->bold = true;
  Draw();
  Ink bold = InkedArea();
  ASSERT_TRUE(bold.any());
  EXPECT_LT(bold.right, kLeft + box);
}

TEST_F(TextFitTest, TheTextSizeScalesTextsAndTheFitHoldsAtIt) {
  const std::string word = "SETTINGS";
  const int width = WidthAt(word, 24);
  Label(word, 24, width * 2, 80);
  world_.presentation().textScale = 1.5f;
  Draw();
  Ink scaled = InkedArea();
  ASSERT_TRUE(scaled.any());
  EXPECT_NEAR(scaled.right - scaled.left + 1, WidthAt(word, 36), 4);

  world_.Destroy(world_.roots().front().get());
  Label(word, 24, width, 80);  // just wide enough at 24 px: at 36 it must shrink back in
  Draw();
  Ink fitted = InkedArea();
  ASSERT_TRUE(fitted.any());
  EXPECT_LT(fitted.right, kLeft + width);
}

// In a right-to-left language a text placed at its box's left edge reads from the right
// edge instead.
TEST_F(TextFitTest, InARightToLeftLanguageALeftAlignedTextStandsAtTheRight) {
  const std::string word = "OK";
  const int width = WidthAt(word, 24);
  const int box = width * 6;
  Catalogue::Use("ar", DG_GAME_ASSETS);
  Label(word, 24, box, 60, TextAnchor::MiddleLeft);
  Draw();
  Catalogue::Use("en", DG_GAME_ASSETS);
  Ink ink = InkedArea();
  ASSERT_TRUE(ink.any());
  EXPECT_GT(ink.left, kLeft + box / 2);
  EXPECT_LT(ink.right, kLeft + box);
}

// A number and an Arabic word read from the right with the space between them kept: "3 نقطة"
// (a word whose letters all join, so the only gap is the space) shows the word at the left,
// a space's gap, and the 3 at the right.
TEST_F(TextFitTest, InAnArabicLineTheSpaceStaysBetweenANumberAndAWord) {
  const int space = WidthAt(" ", 24);
  const int box = 300;
  Label("3 نقطة", 24, box, 60, TextAnchor::MiddleCenter);
  Draw();
  Ink ink = InkedArea();
  ASSERT_TRUE(ink.any());
  EXPECT_GE(ink.left, kLeft);
  EXPECT_LT(ink.right, kLeft + box);
  // The widest run of blank columns inside the ink, and which side the digit stands on.
  int gapStart = 0, gapWidth = 0;
  for (int x = ink.left, run = 0; x <= ink.right; ++x) {
    bool blank = true;
    for (int y = ink.top; y <= ink.bottom && blank; ++y) blank = !Inked(x, y);
    run = blank ? run + 1 : 0;
    if (run > gapWidth) gapWidth = run, gapStart = x - run + 1;
  }
  EXPECT_GE(gapWidth, space) << "the space is not between the number and the word";
  EXPECT_LT(ink.right - (gapStart + gapWidth), gapStart - ink.left) << "the 3 (narrower) stands at the right";
}

}  // namespace
}  // namespace dg::test
