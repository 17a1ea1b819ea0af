#pragma once
// SVG pictures as drawables.
//
// CSVGGraphics shows one picture (IConstSVGImage) scaled to its size. It
// draws the vectors on every paint, within the paint's deadline
// (Core::CPaintDeadline: past it, no more shapes are drawn), and keeps a
// 32-bit bitmap copy, drawn whole, only to answer hit tests (a point hits
// where the copy is bright enough) and whether it is transparent; the copy
// is redrawn lazily after a new picture or size.
//
// CSVGSourceGraphics shows SVG markup held inline in a skin: it wraps the
// markup in a root "svg" element carrying the given attributes and, when
// drawn, the size of the area inside its margins (in document units, that is
// pixels divided by the scale factor), parses that document lazily and draws
// it through an inner CSVGGraphics, magnified by the scale factor and inset
// by the margins. A scale factor of 0 or below counts as 1.
//
// Thread safety: main thread only; nothing locks. Not real-time safe.

#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/CharString.h>
#include <Omber/Graphics/2DGraphics.h>
#include <Omber/Graphics/Bitmap.h>

#include <memory>

namespace Omber::Graphics {

class IConstSVGImage;

class CSVGGraphics : public C2DGraphicsBase {
 public:
  CSVGGraphics();
  ~CSVGGraphics() override;

  // Scales the surface from the picture's size to the drawable's (when the
  // picture has a size) and renders it; the surface state is not saved.
  void Draw(IDrawSurface& surface) const override;
  // Whether the copy's pixel at the point is brighter than 0.2 (luminance
  // (r + 2g + b) / 4 of the premultiplied pixel): dark and transparent
  // pixels do not hit.
  bool ContainsPoint(Core::C2DPoint const& point) const override;
  // False: the caller applies the opacity.
  bool HandleOpacity(double opacity) override;
  // Whether the copy holds a pixel that is not fully opaque.
  bool IsTransparent() const override;

  // Takes ownership of the picture (null allowed), deleting the previous
  // one, and notifies the graphics changed event.
  void SetSVGImage(IConstSVGImage* picture);
  IConstSVGImage const* GetSVGImage() const { return picture_.get(); }
  // The picture's size, each side rounded half away from zero; 0 x 0
  // without a picture.
  void AutoSize();
  // Redraws the bitmap copy when the picture or the size changed.
  void _UpdateCache() const;

 private:
  std::unique_ptr<IConstSVGImage> picture_;
  mutable CDIBBitmap cache_;
  mutable bool cacheDirty_ = false;
  mutable bool transparent_ = true;
};

class CSVGSourceGraphics : public C2DGraphicsBase {
 public:
  CSVGSourceGraphics();
  ~CSVGSourceGraphics() override;

  // Marks the document dirty; the inner drawable's size becomes this size
  // less twice each margin (rounded, not below 0).
  void SetSize(Core::C2DSize const& size) override;
  void Draw(IDrawSurface& surface) const override;
  // The inner drawable's hit test at the same point (margins not
  // subtracted).
  bool ContainsPoint(Core::C2DPoint const& point) const override;
  // False: the caller applies the opacity.
  bool HandleOpacity(double opacity) override;
  bool IsTransparent() const override;

  // Copies the markup that goes inside the root element and the attributes
  // of the root element.
  void SetSVGContent(char const* content, Containers::IConstNamedAttributes const& attributes);
  // A value equal to the current one, or not a number, changes nothing.
  void SetScaleFactor(double scaleFactor);
  void SetXMargin(double margin);
  void SetYMargin(double margin);
  double GetScaleFactor() const { return scaleFactor_; }
  // Sizes the drawable to the picture's natural size (the document without
  // an added size) times the scale factor, plus the margins.
  void AutoSize();
  // Rebuilds and parses the document when it is dirty; `withSize` adds the
  // drawable's inner size as width, height and (unless the attributes have
  // a non-empty one) viewBox.
  void _UpdateImage(bool withSize) const;
  // The document _UpdateImage parses: "<svg", the attributes (values
  // XML-encoded), with the size the width, height and viewBox in fixed
  // notation with six decimals, ">\n", the markup and "</svg>\n".
  Core::CCharString BuildDocument(bool withSize) const;
  CSVGGraphics const& GetInnerGraphics() const { return inner_; }

 private:
  double EffectiveScale() const;
  // Notifies the graphics changed event after a change of a setting.
  void SetSetting(double& field, double value);

  Containers::CNamedAttributes attributes_;
  Core::CCharString content_;
  mutable CSVGGraphics inner_;
  double scaleFactor_ = 1.0;
  double xMargin_ = 0.0;
  double yMargin_ = 0.0;
  mutable bool documentDirty_ = false;
};

}  // namespace Omber::Graphics
