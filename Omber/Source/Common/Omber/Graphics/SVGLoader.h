#pragma once
// SVG pictures: loading documents into read-only pictures, drawing a parsed
// document as vector paths on a drawing surface, rendering SVG files into
// bitmaps at any scale, and writing a document out as script source that
// draws it on a script canvas.
//
// Documents are parsed by SVGParser (px at 96 dpi); all rasterising is done
// by the drawing surface. Failures are null results; nothing is logged.
//
// Thread safety: the functions keep no state and run on the caller's
// thread; a picture is immutable after loading and may be drawn from one
// thread at a time. Not real-time safe.

#include <Omber/Core/WorkBudget.h>
#include <Omber/Graphics/SVGParser.h>

#include <memory>

struct CGContext;

namespace Omber::Graphics {

class IDrawSurface;
class IDrawPattern;

// A read-only picture in its own pixel coordinates.
class IConstSVGImage {
 public:
  virtual double GetWidth() const = 0;
  virtual double GetHeight() const = 0;
  // Draws the picture in its own pixel coordinates on the surface; leaves
  // the fill rule, line width and source of the last shape on it. With a
  // paint's deadline (null: none), each shape is one of its samples.
  virtual void Render(IDrawSurface& surface, Core::CPaintDeadline* deadline) const = 0;
  virtual ~IConstSVGImage() = default;
};

// The picture over one parsed document, which it owns.
class CNanoSVGImage : public virtual IConstSVGImage {
 public:
  explicit CNanoSVGImage(std::unique_ptr<NSVGImage> image);
  ~CNanoSVGImage() override;

  // The document's size in pixels; 0.0 without a document.
  double GetWidth() const override;
  double GetHeight() const override;
  // RenderNSVG with the document; nothing without one.
  void Render(IDrawSurface& surface, Core::CPaintDeadline* deadline) const override;

  NSVGImage const* GetImage() const { return image_.get(); }

 private:
  std::unique_ptr<NSVGImage> image_;
};

namespace SVGLoader {

// A new picture owned by the caller, or null for a null path, an unreadable
// file or a document that fails to parse.
IConstSVGImage* LoadSVGImageFromFile(char const* path);
// The same for a document in memory; the caller's text is left untouched.
IConstSVGImage* LoadSVGImageFromString(char const* text);

// Renders the file into a new 32-bit bitmap context of the picture's size
// times `scale`, each side rounded half away from zero, and returns it (the
// caller owns it). Null for a null path, a file that fails to load, a side
// that rounds to 0 or less, or a size past the image limits of the image
// loader (refused before rounding). The flag, when given, is always set to
// true: an SVG bitmap counts as having transparent pixels.
CGContext* LoadImageFile(char const* path, double scale, bool* transparent);

// Draws every visible shape with a fill or a stroke, in document order:
// fill rule, path (sub-paths of cubics), fill, then stroke with the shape's
// stroke width; the path is left empty. Line caps, joins and dashes of the
// document are not applied. Nothing for a null image. With a paint's
// deadline, each shape and each segment of its paths is one of its samples:
// once the paint's work is past its deadline no more shapes are drawn (the
// shape in hand neither), so that a picture of many shapes, or of one shape
// of many segments, drawn on every paint costs at most the paint's time.
void RenderNSVG(NSVGImage const* image, IDrawSurface& surface, Core::CPaintDeadline* deadline = nullptr);

// Makes a paint the surface's source with the shape's opacity folded into
// its alpha. Returns the gradient pattern it created, which the caller
// deletes after filling or stroking, or null (colours, unknown paints, and a
// gradient the surface could not make, which leaves the source as it was).
IDrawPattern* SetNSVGSource(IDrawSurface& surface, NSVGPaint const& paint, double opacity);

// Script source (AngelScript, for the script canvas's drawing context `ctx`)
// that draws the file's picture as RenderNSVG would. Returns a new[] text
// that the caller frees with delete[], or null for a null path or a file
// that fails to load.
char* ConvertSVGToRenderScript(char const* path);

}  // namespace SVGLoader

}  // namespace Omber::Graphics
