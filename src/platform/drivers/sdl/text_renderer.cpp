#include "platform/drivers/sdl/text_renderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/drivers/sdl/bidi_order.h"
#include "platform/drivers/sdl/font_library.h"
#include "platform/drivers/sdl/utf8.h"

namespace dg {
namespace {

// A stretch of one colour in one face, drawn as one string.
struct Segment {
  std::string text;
  Color color;
  TTF_Font* font = nullptr;
  TTF_Font* outlineFont = nullptr;
  int width = 0;  // of the whole text as drawn
};

// A unit the line breaker keeps whole: a word, a space, a CJK character or a line break.
struct Token {
  enum class Kind { Word, Space, Break } kind = Kind::Word;
  std::vector<Segment> segments;
};

// A line is measured as it is drawn: one string per segment, segments side by side. A word
// measured on its own comes out narrower than the same word inside a longer string (the
// pen's fractions of a pixel are dropped at every word's end, and kerning and the last
// glyph's overhang land differently), so summing word widths would undersize the line and
// cut off its last glyph.
struct Line {
  std::vector<Segment> segments;
  bool hasWord = false;  // holds more than spaces
  int width = 0;         // trailing spaces left out
  int widthWithSpaces = 0;
};

// Characters between which a line may break although no space stands there.
bool BreaksAround(char32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x3000 && cp <= 0x303F);
}

bool IsSpace(char32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000; }

// The width of the surface the font engine renders for `text`: the pen's travel or the
// glyphs' ink, whichever reaches further.
int Measure(TTF_Font* font, const std::string& text) {
  int w = 0, h = 0;
  if (font && !text.empty()) TTF_SizeUTF8(font, text.c_str(), &w, &h);
  return w;
}

// `text` without its trailing spaces.
std::string_view TrimEnd(std::string_view text) {
  size_t i = 0, keep = 0;
  while (i < text.size()) {
    char32_t cp = utf8::Next(text, i);
    if (!IsSpace(cp)) keep = i;
  }
  return text.substr(0, keep);
}

// A piece of a line as it is ordered and drawn: a segment, or in a line that holds
// right-to-left letters a left-to-right segment's spaces and inked text apart, so that a
// space between a number and a word stands between them in either direction ("3 أيام").
struct Piece {
  const Segment* segment;
  std::string text;
  int width;
};

bool HoldsRightToLeft(const Line& line) {
  for (const Segment& seg : line.segments)
    for (size_t i = 0; i < seg.text.size();)
      if (bidi::IsRightToLeft(utf8::Next(seg.text, i))) return true;
  return false;
}

std::vector<Piece> Pieces(const Line& line) {
  std::vector<Piece> pieces;
  const bool mixed = HoldsRightToLeft(line);
  for (const Segment& seg : line.segments) {
    bool leftToRight = true;
    for (size_t i = 0; i < seg.text.size() && leftToRight;) leftToRight = !bidi::IsRightToLeft(utf8::Next(seg.text, i));
    if (!mixed || !leftToRight) {
      pieces.push_back({&seg, seg.text, seg.width});
      continue;
    }
    std::string part;
    bool partIsSpace = false;
    auto flush = [&] {
      if (!part.empty()) pieces.push_back({&seg, part, Measure(seg.font, part)});
      part.clear();
    };
    for (size_t i = 0; i < seg.text.size();) {
      size_t start = i;
      const bool space = IsSpace(utf8::Next(seg.text, i));
      if (space != partIsSpace) flush();
      partIsSpace = space;
      part.append(seg.text, start, i - start);
    }
    flush();
  }
  // The line's trailing spaces take no room (its width leaves them out): in a right-to-left
  // line they would stand first on the left and push the text out of its box.
  if (mixed)
    while (!pieces.empty() && TrimEnd(pieces.back().text).empty()) pieces.pop_back();
  return pieces;
}

// Measures the segments from `from` on again and sums the line's widths.
void Remeasure(Line& line, size_t from) {
  for (size_t i = from; i < line.segments.size(); ++i)
    line.segments[i].width = Measure(line.segments[i].font, line.segments[i].text);
  line.widthWithSpaces = 0;
  for (const Segment& s : line.segments) line.widthWithSpaces += s.width;
  line.width = 0;
  if (!line.hasWord) return;
  int before = 0;  // the segments ahead of the last one that shows a glyph
  size_t last = line.segments.size();
  while (last > 0 && TrimEnd(line.segments[last - 1].text).empty()) --last;
  for (size_t i = 0; i + 1 < last; ++i) before += line.segments[i].width;
  if (last == 0) return;
  const Segment& s = line.segments[last - 1];
  std::string_view inked = TrimEnd(s.text);
  line.width = before + (inked.size() == s.text.size() ? s.width : Measure(s.font, std::string(inked)));
}

// Splits the runs into tokens, choosing a face per character.
std::vector<Token> Tokenise(const TextRequest& r, FontLibrary& fonts, int outline) {
  std::vector<Token> tokens;
  auto current = [&](Token::Kind kind) -> Token& {
    if (tokens.empty() || tokens.back().kind != kind || kind == Token::Kind::Break) tokens.push_back(Token{kind, {}});
    return tokens.back();
  };
  bool lastWasCjk = false;
  bool rightToLeft = false;  // the direction of the last letter: spaces and signs join it
  for (const auto& run : r.runs) {
    std::string_view s = run.text;
    size_t i = 0;
    while (i < s.size()) {
      size_t start = i;
      char32_t cp = utf8::Next(s, i);
      if (cp == '\r') continue;
      if (cp == '\n') {
        current(Token::Kind::Break);
        lastWasCjk = false;
        continue;
      }
      bool space = IsSpace(cp);
      bool cjk = BreaksAround(cp) && !space;
      if (!bidi::IsNeutral(cp)) rightToLeft = bidi::IsRightToLeft(cp);
      TTF_Font* font = fonts.ForCodePoint(cp, r.pixelSize, r.bold, 0, rightToLeft);
      if (!font) continue;  // its face is on its way: the text is laid out again when it is here
      Token* t;
      if (space) {
        t = &current(Token::Kind::Space);
      } else if (cjk || lastWasCjk) {
        tokens.push_back(Token{Token::Kind::Word, {}});  // a break opportunity before it
        t = &tokens.back();
      } else {
        t = &current(Token::Kind::Word);
      }
      lastWasCjk = cjk;
      if (t->segments.empty() || t->segments.back().font != font || !(t->segments.back().color == run.color)) {
        Segment seg;
        seg.color = run.color;
        seg.font = font;
        seg.outlineFont = outline > 0 ? fonts.ForCodePoint(cp, r.pixelSize, r.bold, outline, rightToLeft) : nullptr;
        t->segments.push_back(seg);
      }
      t->segments.back().text.append(s.substr(start, i - start));
    }
  }
  return tokens;
}

// Adds a token at the line's end, joining a segment of the same face and colour so that
// the pair is drawn (and measured) as one string.
void Append(Line& line, const Token& t) {
  size_t from = line.segments.empty() ? 0 : line.segments.size() - 1;
  for (const Segment& s : t.segments) {
    if (!line.segments.empty() && line.segments.back().font == s.font && line.segments.back().color == s.color)
      line.segments.back().text += s.text;
    else line.segments.push_back(s);
  }
  if (t.kind == Token::Kind::Word) line.hasWord = true;
  Remeasure(line, from);
}

// A word's characters as words of their own, for a word too wide for any line.
std::vector<Token> Characters(const Token& word) {
  std::vector<Token> out;
  for (const Segment& s : word.segments) {
    std::string_view text = s.text;
    size_t i = 0;
    while (i < text.size()) {
      size_t start = i;
      utf8::Next(text, i);
      Segment one = s;
      one.text = std::string(text.substr(start, i - start));
      out.push_back(Token{Token::Kind::Word, {one}});
    }
  }
  return out;
}

size_t CharacterCount(const Token& t) {
  size_t n = 0;
  for (const Segment& s : t.segments) {
    std::string_view text = s.text;
    for (size_t i = 0; i < text.size(); ++n) utf8::Next(text, i);
  }
  return n;
}

// Breaks the tokens into lines no wider than `wrapWidth` (0: no limit). A word that is
// wider than a whole line by itself is broken between its characters.
std::vector<Line> BreakLines(const std::vector<Token>& tokens, int wrapWidth) {
  std::vector<Line> lines(1);
  bool wrapped = false;  // the current line began at a soft break: leading spaces are dropped
  auto place = [&](const Token& t, auto& self) -> void {
    if (wrapWidth <= 0) return Append(lines.back(), t);
    Line candidate = lines.back();
    Append(candidate, t);
    if (candidate.width <= wrapWidth) {
      lines.back() = std::move(candidate);
      return;
    }
    if (lines.back().hasWord) {
      lines.emplace_back();
      wrapped = true;
      candidate = Line{};
      Append(candidate, t);
      if (candidate.width <= wrapWidth) {
        lines.back() = std::move(candidate);
        return;
      }
    }
    if (CharacterCount(t) <= 1) {  // one glyph wider than the line: it stands alone
      lines.back() = std::move(candidate);
      return;
    }
    for (const Token& c : Characters(t)) self(c, self);
  };
  for (const Token& t : tokens) {
    if (t.kind == Token::Kind::Break) {
      lines.emplace_back();
      wrapped = false;
      continue;
    }
    if (t.kind == Token::Kind::Space) {
      if (!(wrapped && lines.back().segments.empty())) Append(lines.back(), t);
      continue;
    }
    place(t, place);
  }
  return lines;
}

Uint32 Pack(float r, float g, float b, float a) {
  auto c = [](float v) { return static_cast<Uint32>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

// Draws src over dst (both ARGB8888, straight alpha) at (dx, dy), scaling src's alpha.
void BlendOver(SDL_Surface* dst, SDL_Surface* src, int dx, int dy, float alphaScale) {
  for (int y = 0; y < src->h; ++y) {
    int ty = dy + y;
    if (ty < 0 || ty >= dst->h) continue;
    const Uint32* srow = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + y * src->pitch);
    Uint32* drow = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + ty * dst->pitch);
    for (int x = 0; x < src->w; ++x) {
      int tx = dx + x;
      if (tx < 0 || tx >= dst->w) continue;
      Uint32 s = srow[x];
      float sa = ((s >> 24) & 0xFF) / 255.0f * alphaScale;
      if (sa <= 0) continue;
      Uint32 d = drow[tx];
      float da = ((d >> 24) & 0xFF) / 255.0f;
      float oa = sa + da * (1 - sa);
      auto ch = [&](int shift) {
        float sc = ((s >> shift) & 0xFF) / 255.0f, dc = ((d >> shift) & 0xFF) / 255.0f;
        return (sc * sa + dc * da * (1 - sa)) / oa;
      };
      drow[tx] = Pack(ch(16), ch(8), ch(0), oa);
    }
  }
}

SDL_Surface* RenderSegment(TTF_Font* font, const std::string& text, Color c) {
  if (!font || text.empty()) return nullptr;
  SDL_Color fg{static_cast<Uint8>(std::lround(c.r * 255)), static_cast<Uint8>(std::lround(c.g * 255)),
               static_cast<Uint8>(std::lround(c.b * 255)), 255};
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), fg);
  if (!s) return nullptr;
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    s = converted;
  }
  return s;
}

}  // namespace

TextRenderer::~TextRenderer() {
  for (auto& [key, block] : cache_)
    if (block.texture) SDL_DestroyTexture(static_cast<SDL_Texture*>(block.texture));
}

void TextRenderer::EndFrame() {
  ++frame_;
  constexpr uint64_t kKeepFrames = 120;
  if (cache_.size() < 64) return;
  std::erase_if(cache_, [&](auto& entry) {
    if (frame_ - entry.second.lastUsed <= kKeepFrames) return false;
    if (entry.second.texture) SDL_DestroyTexture(static_cast<SDL_Texture*>(entry.second.texture));
    return true;
  });
}

TextBlock TextRenderer::Build(const TextRequest& r) {
  const uint64_t awaitedBefore = fonts_.awaitedLookups();
  TextBlock block = Lay(r);
  block.fontGeneration = fonts_.generation();
  block.awaitsFace = fonts_.awaitedLookups() != awaitedBefore;
  return block;
}

bool TextRenderer::Stale(const TextBlock& block) const {
  return block.awaitsFace && block.fontGeneration != fonts_.generation();
}

void TextRenderer::Release(TextBlock& block) {
  if (block.texture) SDL_DestroyTexture(static_cast<SDL_Texture*>(block.texture));
  block.texture = nullptr;
}

TextBlock TextRenderer::Lay(const TextRequest& r) {
  TextBlock block;
  TTF_Font* main = fonts_.Main(r.pixelSize, r.bold);
  if (!main) return block;
  int outline = r.outline.a > 0 ? std::max(1, r.pixelSize / 14) : 0;
  int skip = std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(main) * r.lineSpacing)));
  int fontHeight = TTF_FontHeight(main);
  int ascent = TTF_FontAscent(main);
  block.lineHeight = fontHeight;

  // The outline reaches `outline` pixels past the glyphs on either side; it stays inside the
  // width too.
  int wrapWidth = r.wrapWidth > 0 ? std::max(1, r.wrapWidth - 2 * outline) : 0;
  std::vector<Line> lines = BreakLines(Tokenise(r, fonts_, outline), wrapWidth);
  block.lines = static_cast<int>(lines.size());
  int width = 0;
  for (const Line& l : lines) width = std::max(width, l.width);
  int height = skip * static_cast<int>(lines.size() - 1) + fontHeight;
  auto lineX = [&](const Line& l) {
    return r.hAlign == 0 ? 0 : r.hAlign == 1 ? (width - l.width) / 2 : width - l.width;
  };
  const Line& last = lines.back();
  block.caretX = outline + lineX(last) + last.widthWithSpaces;
  block.caretY = outline + skip * static_cast<int>(lines.size() - 1);
  block.width = width + 2 * outline;
  block.height = height + 2 * outline;
  if (width == 0) return block;

  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, block.width, block.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return block;
  SDL_FillRect(surface, nullptr, 0);
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    int x = outline + lineX(l);
    int top = outline + skip * static_cast<int>(li);
    const std::vector<Piece> pieces = Pieces(l);
    std::vector<std::string> texts;
    for (const Piece& piece : pieces) texts.push_back(piece.text);
    for (size_t at : bidi::VisualOrder(texts)) {
      const Piece& piece = pieces[at];
      const Segment& seg = *piece.segment;
      int y = top + ascent - TTF_FontAscent(seg.font);  // baselines line up across faces
      if (seg.outlineFont) {
        if (SDL_Surface* o = RenderSegment(seg.outlineFont, piece.text, r.outline)) {
          BlendOver(surface, o, x - outline, y - outline, r.outline.a);
          SDL_FreeSurface(o);
        }
      }
      if (SDL_Surface* s = RenderSegment(seg.font, piece.text, seg.color)) {
        BlendOver(surface, s, x, y, seg.color.a);
        SDL_FreeSurface(s);
      }
      x += piece.width;
    }
  }
  block.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  if (block.texture) SDL_SetTextureBlendMode(static_cast<SDL_Texture*>(block.texture), SDL_BLENDMODE_BLEND);
  SDL_FreeSurface(surface);
  return block;
}

}  // namespace dg
