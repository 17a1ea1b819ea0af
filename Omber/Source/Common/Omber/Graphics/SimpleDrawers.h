#pragma once
// Small drawables used as building blocks by widgets, dialogs and skin
// elements: a colour fill (CColorDrawer), a one-pixel outline
// (C2DRectangleGraphics), one image of a catalog chosen by index
// (CMultiImageDrawer) and one frame of a film strip, an image holding all
// frames of an animation side by side or stacked (CMultiFilmStripDrawer).
//
// Every setter stores a changed value and notifies the graphics changed
// event with the whole drawable; an equal value does nothing. Each drawer
// applies opacity itself (HandleOpacity stores it and returns true).
//
// Thread safety: main thread only; nothing locks. Not real-time safe.

#include <Omber/Core/Alignment.h>
#include <Omber/Core/Color.h>
#include <Omber/Graphics/2DGraphics.h>
#include <Omber/Graphics/DrawSurfaceLegacy.h>
#include <Omber/Graphics/ImageCatalog.h>

namespace Omber::Graphics {

class CColorDrawer : public C2DGraphicsBase {
 public:
  // `hit` is the answer of ContainsPoint for every point.
  CColorDrawer(Core::CColor const& color, bool hit);
  void Draw(IDrawSurface& surface) const override;
  bool ContainsPoint(Core::C2DPoint const& point) const override;
  bool HandleOpacity(double opacity) override;
  // False.
  bool IsTransparent() const override;
  void SetColor(Core::CColor const& color);

 private:
  Core::CColor color_;
  bool hit_;
  double opacity_ = 1.0;
};

// Strokes the rectangle (0.5, 0.5, w - 1, h - 1) one pixel wide, covering
// the outermost rows and columns; nothing when a side is 0. The pen style
// is kept but does not change the drawing. Never hit; transparent.
class C2DRectangleGraphics : public C2DGraphicsBase {
 public:
  C2DRectangleGraphics();
  void Draw(IDrawSurface& surface) const override;
  bool ContainsPoint(Core::C2DPoint const& point) const override;
  bool HandleOpacity(double opacity) override;
  bool IsTransparent() const override;
  void SetColor(Core::CColor const& color);
  void SetPenStyle(EPenStyle style);

 private:
  Core::CColor color_;
  EPenStyle penStyle_ = kPenSolid;
  double opacity_ = 1.0;
};

// Draws nothing: an invisible area. `transparent` and `hit` are the answers
// of IsTransparent and, inside the drawable's rectangle, of ContainsPoint.
class C2DEmptyGraphics : public C2DGraphicsBase {
 public:
  C2DEmptyGraphics(bool transparent, bool hit) : transparent_(transparent), hit_(hit) {}
  void Draw(IDrawSurface&) const override {}
  bool ContainsPoint(Core::C2DPoint const& point) const override {
    const Core::C2DSize size = GetSize();
    return hit_ && point.x >= 0 && point.y >= 0 && point.x < size.width && point.y < size.height;
  }
  bool HandleOpacity(double) override { return true; }
  bool IsTransparent() const override { return transparent_; }

 private:
  bool transparent_;
  bool hit_;
};

// Draws the top-left part of image `index` that fits the drawable; hit
// tests and transparency are the catalog's for that image.
class CMultiImageDrawer : public C2DGraphicsBase {
 public:
  CMultiImageDrawer();
  void Draw(IDrawSurface& surface) const override;
  bool ContainsPoint(Core::C2DPoint const& point) const override;
  bool HandleOpacity(double opacity) override;
  bool IsTransparent() const override;
  void SetIndex(int index);
  int GetIndex() const { return index_; }
  // The largest width and height over all images of the catalog.
  Core::C2DSize GetImageSize() const;
  void AutoSize();

  // Filled by the owner before drawing.
  CDynamicImageCatalog catalog;

 private:
  int index_ = 0;
  double opacity_ = 1.0;
};

// Draws frame `strip index` of strip `index`: the strip's length (height
// when vertical, width when horizontal) divided by the frame count gives a
// frame's offset, fractional when the count does not divide the length. A
// frame count below 1 counts as 1.
class CMultiFilmStripDrawer : public C2DGraphicsBase {
 public:
  CMultiFilmStripDrawer();
  void Draw(IDrawSurface& surface) const override;
  bool ContainsPoint(Core::C2DPoint const& point) const override;
  bool HandleOpacity(double opacity) override;
  bool IsTransparent() const override;
  // A new index whose strip shares its native image with the current one
  // is stored without a notification.
  void SetIndex(int index);
  int GetIndex() const { return index_; }
  void SetStripIndex(int stripIndex);
  int GetStripIndex() const { return stripIndex_; }
  // One frame of the largest strip.
  void AutoSize();

  // Set by the owner before drawing.
  CDynamicImageCatalog catalog;
  int frameCount = 1;
  Core::EOrientation orientation = Core::kVertical;

 private:
  int FrameCount() const { return frameCount < 1 ? 1 : frameCount; }

  int index_ = 0;
  int stripIndex_ = 0;
  double opacity_ = 1.0;
};

}  // namespace Omber::Graphics
