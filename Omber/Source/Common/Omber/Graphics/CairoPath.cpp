/*
 * Adds to and measures the current path of a cairo context, which itself holds the points, so
 * whatever else draws with that context shares them. The constructor takes a reference that the
 * destructor gives back. Lines and curves go straight to cairo, while arcs and text pass through
 * CairoUtils, which may leave out an arc or the rest of a text once the paint's deadline has
 * passed.
 */
#include <Omber/Graphics/CairoPath.h>
#include <Omber/Graphics/CairoUtils.h>

#include <cairo.h>

namespace Omber::Graphics {

namespace {
constexpr double kRadiansPerDegree = 0.017453292519943295;
}

CairoPath::CairoPath(cairo_t* cr) : cr_(cairo_reference(cr)) {}

CairoPath::~CairoPath() {
  cairo_destroy(cr_);
}

void CairoPath::MoveTo(double x, double y) {
  cairo_move_to(cr_, x, y);
}

void CairoPath::LineTo(double x, double y) {
  cairo_line_to(cr_, x, y);
}

void CairoPath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  cairo_curve_to(cr_, x1, y1, x2, y2, x3, y3);
}

void CairoPath::Arc(double xc, double yc, double radius, double angle1, double angle2) {
  // 90 degrees goes on as about 1.5708 radians.
  CairoUtils::BoundedArc(cr_, xc, yc, radius, angle1 * kRadiansPerDegree, angle2 * kRadiansPerDegree, false);
}

void CairoPath::ArcNegative(double xc, double yc, double radius, double angle1, double angle2) {
  CairoUtils::BoundedArc(cr_, xc, yc, radius, angle1 * kRadiansPerDegree, angle2 * kRadiansPerDegree, true);
}

void CairoPath::Rectangle(double x, double y, double width, double height) {
  cairo_rectangle(cr_, x, y, width, height);
}

void CairoPath::RelMoveTo(double dx, double dy) {
  cairo_rel_move_to(cr_, dx, dy);
}

void CairoPath::RelLineTo(double dx, double dy) {
  cairo_rel_line_to(cr_, dx, dy);
}

void CairoPath::RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) {
  cairo_rel_curve_to(cr_, dx1, dy1, dx2, dy2, dx3, dy3);
}

void CairoPath::Text(char const* text) {
  CairoUtils::BoundedTextPath(cr_, textConverter_, text);
}

void CairoPath::NewSubPath() {
  cairo_new_sub_path(cr_);
}

void CairoPath::Close() {
  cairo_close_path(cr_);
}

void CairoPath::Clear() {
  cairo_new_path(cr_);
}

Geometry::Rectangle<double> CairoPath::GetExtent() const {
  double x1, y1, x2, y2;
  cairo_path_extents(cr_, &x1, &y1, &x2, &y2);
  // These are two opposite corners in user space, line width not counted; an empty path gives four
  // zeros.
  return Geometry::Rectangle<double>(x1, y1, x2, y2);
}

}  // namespace Omber::Graphics
