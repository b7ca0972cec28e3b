// Where the drawn text ends: the last glyph of a line is drawn whole, and wrapped lines
// stay inside their box. The expected edges come from the font engine drawing the same
// string in one piece, at the size and hinting the game uses.
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/drivers/sdl/font_library.h"
#include "render_fixture.h"

namespace dg::test {
namespace {

class TextEdgeTest : public RenderTest {
 protected:
  void TearDown() override {
    for (TTF_Font* f : opened_) TTF_CloseFont(f);
    RenderTest::TearDown();
  }

  // The face the game draws with, opened on its own as the reference.
  TTF_Font* Reference(int px, bool bold) {
    std::string file = FindFontFile(bold ? "DejaVu Sans:bold" : "DejaVu Sans");
    EXPECT_FALSE(file.empty()) << "no DejaVu Sans through fontconfig";
    TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), px);
    if (!f) return nullptr;
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    opened_.push_back(f);
    return f;
  }
  static int Width(TTF_Font* f, const std::string& text) {
    int w = 0, h = 0;
    TTF_SizeUTF8(f, text.c_str(), &w, &h);
    return w;
  }
  // One past the rightmost column that the string, drawn in one piece, clearly inks.
  static int InkRight(TTF_Font* f, const std::string& text) {
    SDL_Surface* drawn = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{0, 0, 0, 255});
    if (!drawn) return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(drawn);
    int right = -1;
    for (int y = 0; y < s->h; ++y) {
      const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
      for (int x = right + 1; x < s->w; ++x)
        if ((row[x] >> 24) >= 80) right = x;
    }
    SDL_FreeSurface(s);
    return right + 1;
  }

  // Whether an output pixel shows something other than the background.
  bool Inked(int x, int y) const {
    Color c = renderer_->ReadPixel(x, y), bg = renderer_->background;
    return std::max({std::abs(c.r - bg.r), std::abs(c.g - bg.g), std::abs(c.b - bg.b)}) > 0.2f;
  }
  // The inked output columns [first, last] within rows [top, bottom); first > last when none.
  std::pair<int, int> InkedColumns(int top, int bottom) const {
    int first = 1 << 20, last = -1;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < renderer_->viewport().pixelWidth; ++x)
        if (Inked(x, y)) first = std::min(first, x), last = std::max(last, x);
    return {first, last};
  }
  // The bands of output rows that hold ink within rows [top, bottom): one per drawn line.
  int InkedBands(int top, int bottom) const {
    int bands = 0;
    bool inBand = false;
    for (int y = top; y < bottom; ++y) {
      bool any = false;
      for (int x = 0; x < renderer_->viewport().pixelWidth && !any; ++x) any = Inked(x, y);
      if (any && !inBand) ++bands;
      inBand = any;
    }
    return bands;
  }

  // A left-aligned black label whose box starts at output column kLeft and is `width` wide.
  Text* Label(const std::string& text, int px, bool bold, float width, float height, TextAnchor anchor) {
    float left = kLeft - renderer_->viewport().pixelWidth / 2.0f;  // canvas x of the box's left edge
    Text* t = Box("Label", {left + width / 2, 0}, {width, height})->AddComponent<Text>();
    t->fontSize = px;
    t->bold = bold;
    t->color = {0, 0, 0, 1};
    t->alignment = anchor;
    t->SetText(text);
    return t;
  }

  static constexpr int kLeft = 40;
  std::vector<TTF_Font*> opened_;
};

struct LastGlyphCase {
  const char* name;
  std::string text;   // may hold colour tags
  std::string plain;  // the same without them
  int px;
  bool bold;
};
void PrintTo(const LastGlyphCase& c, std::ostream* os) { *os << c.name; }

class LastGlyphTest : public TextEdgeTest, public ::testing::WithParamInterface<LastGlyphCase> {};

// The box is exactly as wide as the font engine draws the string: the line must not wrap and
// its last glyph must be drawn out to its own right edge, not cut at a narrower estimate.
TEST_P(LastGlyphTest, LastGlyphIsDrawnToItsRightEdgeInABoxJustWideEnough) {
  const LastGlyphCase& c = GetParam();
  TTF_Font* ref = Reference(c.px, c.bold);
  ASSERT_TRUE(ref);
  const int width = Width(ref, c.plain);
  const int inkRight = InkRight(ref, c.plain);
  ASSERT_GT(inkRight, width / 2);
  const bool rich = c.text != c.plain;
  // A coloured run is drawn as a string of its own; its joins may shift the tail a pixel.
  const int slack = rich ? 2 : 0;
  Label(c.text, c.px, c.bold, static_cast<float>(width + slack), 120, TextAnchor::MiddleLeft);
  Draw();
  const int mid = renderer_->viewport().pixelHeight / 2;
  EXPECT_EQ(InkedBands(mid - 60, mid + 60), 1) << c.name << ": the line wrapped";
  auto [first, last] = InkedColumns(mid - 60, mid + 60);
  EXPECT_GE(last + 1, kLeft + inkRight - slack) << c.name << ": the last glyph is cut";
  EXPECT_GE(first, kLeft) << c.name;
  EXPECT_LE(last + 1, kLeft + width + slack) << c.name << ": ink past the box";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LastGlyphTest,
    ::testing::Values(
        LastGlyphCase{"exclamation", "Get to $1000 and cash out to PayPal!", "Get to $1000 and cash out to PayPal!", 26,
                      false},
        LastGlyphCase{"closing r", "You Mast Watch 200 Videos To  activate Order",
                      "You Mast Watch 200 Videos To  activate Order", 19, false},
        LastGlyphCase{"small tip", "You Mast Have 200 dollars To  activate Order",
                      "You Mast Have 200 dollars To  activate Order", 13, false},
        LastGlyphCase{"bold", "Withdraw the cash to your PayPal!", "Withdraw the cash to your PayPal!", 22, true},
        LastGlyphCase{"colour run in the middle", "You Mast Watch <color=#FF0000>200</color> Videos To  activate Order",
                      "You Mast Watch 200 Videos To  activate Order", 19, false},
        LastGlyphCase{"colour run at the end", "Your cash is on its way to <color=#FF0000>PayPal!</color>",
                      "Your cash is on its way to PayPal!", 26, false}),
    [](const auto& info) {
      std::string n = info.param.name;
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

struct WrapCase {
  const char* name;
  std::string text;
  int px;
  float width;
  bool outlined;
  int minLines;
};
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class WrapFitTest : public TextEdgeTest, public ::testing::WithParamInterface<WrapCase> {};

// Every wrapped line, outline included, is drawn inside the box, and the text really wraps.
TEST_P(WrapFitTest, WrappedLinesEachFitTheBox) {
  const WrapCase& c = GetParam();
  Text* t = Label(c.text, c.px, false, c.width, 600, TextAnchor::UpperCenter);
  if (c.outlined) t->outlineColor = {1, 1, 1, 1};
  Draw();
  const int mid = renderer_->viewport().pixelHeight / 2;
  auto [first, last] = InkedColumns(mid - 300, mid + 300);
  ASSERT_LE(first, last) << c.name << ": nothing drawn";
  EXPECT_GE(first, kLeft) << c.name << ": ink left of the box";
  EXPECT_LE(last + 1, kLeft + static_cast<int>(c.width)) << c.name << ": ink right of the box";
  EXPECT_GE(InkedBands(mid - 300, mid + 300), c.minLines) << c.name;
}

const std::string kSentence =
    "Get to $1000 and cash out to PayPal before the offer ends tonight, then watch two more videos!";

INSTANTIATE_TEST_SUITE_P(
    Boxes, WrapFitTest,
    ::testing::Values(WrapCase{"narrow", kSentence, 24, 150, false, 6},
                      WrapCase{"medium", kSentence, 24, 230, false, 4}, WrapCase{"wide", kSentence, 20, 420, false, 2},
                      WrapCase{"small type", kSentence, 13, 180, false, 3},
                      WrapCase{"outlined", kSentence, 30, 230, true, 5},
                      WrapCase{"outlined bold size", "CLAIM YOUR CASH NOW", 44, 200, true, 3},
                      WrapCase{"word wider than the box", "withdrawal.address@example-mail.com", 24, 150, false, 2},
                      WrapCase{"wide word after words", "Send to withdrawal.address@example-mail.com", 24, 150, false,
                               3}),
    [](const auto& info) {
      std::string n = info.param.name;
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

// The outline is drawn too: in a box only as wide as the plain text, an outlined text wraps
// rather than spilling its outline over the box's edges.
TEST_F(TextEdgeTest, TheOutlineStaysInsideTheBox) {
  TTF_Font* ref = Reference(40, true);
  ASSERT_TRUE(ref);
  const std::string text = "CLAIM YOUR CASH";
  const int width = Width(ref, text);
  Text* t = Label(text, 40, true, static_cast<float>(width), 400, TextAnchor::MiddleCenter);
  t->outlineColor = {1, 1, 1, 1};
  Draw();
  const int mid = renderer_->viewport().pixelHeight / 2;
  auto [first, last] = InkedColumns(mid - 200, mid + 200);
  ASSERT_LE(first, last) << "nothing drawn";
  EXPECT_GE(first, kLeft);
  EXPECT_LE(last + 1, kLeft + width);
  EXPECT_GE(InkedBands(mid - 200, mid + 200), 2);
}

// A word broken to fit keeps all its characters: the two halves together are as wide as
// the word drawn in one piece, give or take the pixel at the join.
TEST_F(TextEdgeTest, AWordWiderThanTheBoxBreaksBetweenCharactersAndLosesNone) {
  TTF_Font* ref = Reference(24, false);
  ASSERT_TRUE(ref);
  const std::string word = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const int whole = Width(ref, word);
  Label(word, 24, false, std::ceil(whole * 0.6f), 300, TextAnchor::UpperLeft);
  Draw();
  const int mid = renderer_->viewport().pixelHeight / 2;
  ASSERT_EQ(InkedBands(mid - 150, mid + 150), 2);
  int lineHeight = TTF_FontLineSkip(ref);
  auto [f1, l1] = InkedColumns(mid - 150, mid - 150 + lineHeight);
  auto [f2, l2] = InkedColumns(mid - 150 + lineHeight, mid - 150 + 2 * lineHeight);
  EXPECT_NEAR((l1 - f1 + 1) + (l2 - f2 + 1), InkRight(ref, word), 6);
}

}  // namespace
}  // namespace dg::test
