#pragma once
// The current path of a cairo drawing surface: one cairo call per operation,
// angles turned from degrees to radians, texts normalised to form C.
//
// Thread safety: one thread at a time.

#include <Omber/Graphics/DrawSurface.h>
#include <Omber/System/LocalSimpleUTF8Convert.h>

typedef struct _cairo cairo_t;

namespace Omber::Graphics {

class CairoPath : public virtual IDrawPath {
 public:
  // Takes a reference of its own to `cr`.
  explicit CairoPath(cairo_t* cr);
  CairoPath(CairoPath const&) = delete;
  CairoPath& operator=(CairoPath const&) = delete;
  ~CairoPath() override;

  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
  void Arc(double xc, double yc, double radius, double angle1, double angle2) override;
  void ArcNegative(double xc, double yc, double radius, double angle1, double angle2) override;
  void Rectangle(double x, double y, double width, double height) override;
  void RelMoveTo(double dx, double dy) override;
  void RelLineTo(double dx, double dy) override;
  void RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) override;
  void Text(char const* text) override;
  void NewSubPath() override;
  void Close() override;
  void Clear() override;
  Geometry::Rectangle<double> GetExtent() const override;

 private:
  cairo_t* cr_;
  System::LocalSimpleUTF8Convert textConverter_;
};

}  // namespace Omber::Graphics
