#pragma once
// Draws a World's object tree: images (SVG art rasterised at the drawn size, or solid and
// rounded shapes) with tint, fill amount and rotation, texts with colour tags, input
// carets, clipping by RectMask, group alpha, button looks and the skeleton stand-in's
// motion. Draw order is hierarchy order: a parent before its children, later siblings on
// top. Inactive objects are not drawn.
//
// Two targets: a window (portrait, resizable, letterboxed, high-DPI aware) or an offscreen
// software surface that needs no display. Main thread only; make it after SdlSession.
#include <memory>
#include <string>

#include "platform/engine/math.h"
#include "platform/engine/frame/paint_stats.h"
#include "platform/engine/frame/viewport.h"

namespace dg {

class FontLibrary;
class World;

struct RendererOptions {
  bool offscreen = true;
  // Window: its initial size in screen units. Offscreen: the surface's pixels.
  int width = 540;
  int height = 960;
  std::string title;  // the window's title: the program's product name
  // The window's icon: an SVG file, rasterised for the window; empty: the system's default.
  std::string iconSvg;
  bool vsync = true;
  // Frames that are not exact draw a picture wanted at a new size from its nearest raster
  // while a worker makes the exact one (the window's way); false: made at once.
  bool artOnWorker = true;
};

class Renderer {
 public:
  // A renderer for the options, or nullptr with *error saying why (no display, …).
  static std::unique_ptr<Renderer> Create(const RendererOptions& options, std::string* error);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Brings the drawn frame up to date with `world` (not yet shown: see Present). Only what
  // changed since the last drawn frame is repainted (a few merged rectangles); when nothing
  // on screen changed nothing is drawn and false comes back: the frame needs no Present.
  // When `exact` is true the whole frame is drawn and every picture is rasterised at its
  // exact drawn size even while it is changing size (screenshots want that; the window
  // reuses nearby sizes while animating).
  bool Draw(World& world, bool exact = false);
  // Shows the drawn frame in the window; nothing offscreen.
  void Present();
  // The next Draw repaints everything (the window was uncovered, its pixels were lost).
  void Invalidate();
  // The faces texts are drawn with (the page gives them its downloaded faces).
  FontLibrary& fonts();
  // The window between fullscreen (on its display, at the desktop's size) and its own size;
  // nothing without a window.
  void ToggleFullscreen();
  // Writes the drawn frame (before Present) as a PNG. False with *error naming the path.
  bool SavePng(const std::string& path, std::string* error);
  // The colour of an output pixel of the drawn frame (offscreen only; black otherwise).
  Color ReadPixel(int x, int y) const;

  bool offscreen() const;
  // The canvas placement in the output as of the last Draw (or the current output size).
  Viewport viewport() const;
  const DrawStats& stats() const;
  const PaintStats& paintStats() const;
  // Where the text cursor is, in output pixels, for the platform's input method window.
  bool CaretRect(int& x, int& y, int& w, int& h) const;
  // True when the last frame showed something that moves by itself (a skeleton's motion,
  // a blinking caret): the loop keeps drawing although the world is idle.
  bool animating() const;
  // Window coordinates (what mouse events carry) to output pixels and back; they differ on
  // high-DPI screens. Offscreen both are the identity.
  Vec2 WindowToPixel(Vec2 windowPoint) const;
  Vec2 PixelToWindow(Vec2 pixel) const;

  // Background of the canvas and of the letterbox bars.
  Color background{0.66f, 0.87f, 1.0f, 1};
  Color letterbox{0.12f, 0.16f, 0.22f, 1};

  struct Impl;

 private:
  explicit Renderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace dg
