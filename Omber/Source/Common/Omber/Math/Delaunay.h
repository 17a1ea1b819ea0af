// Delaunay triangulation of a planar point set, with the two geometric
// predicates it is built on.
//
// The points come as a flat list of coordinates (x0, y0, x1, y1, ...); the
// triangles come back as a flat list of point indices, three per triangle,
// each triangle counter-clockwise (positive orientation in a y-up frame).
// Every distinct finite point is a vertex of the result; the triangles cover
// the convex hull of the points exactly once and no point lies strictly inside
// the circumcircle of any triangle. Where four or more points are cocircular,
// any of their valid triangulations may be returned.
//
// Degenerate input is handled exactly: the predicates are evaluated in double
// precision when that decides the sign and in exact arithmetic otherwise, so
// collinear and cocircular points never produce flat or overlapping triangles.
// Points that repeat an earlier point exactly are left out (the lowest index
// of a repeated position is kept), as are points with a NaN or infinite
// coordinate and a trailing lone coordinate of an odd-sized list. Fewer than
// three usable points, or only collinear ones, give no triangle.
//
// Threads: every function is re-entrant. Not real-time safe (allocates).
#pragma once

#include <cstddef>
#include <vector>

namespace Omber::Math::Delaunay {

// Sign of the orientation of the triangle (a, b, c): 1 when c lies to the left
// of the directed line a -> b (counter-clockwise), -1 to the right, 0 when the
// three points are collinear. Exact for finite coordinates.
int Orientation(double ax, double ay, double bx, double by, double cx, double cy);

// For a counter-clockwise triangle (a, b, c): 1 when d lies strictly inside its
// circumcircle, -1 strictly outside, 0 on it (the sign flips for a clockwise
// triangle). Exact for finite coordinates.
int InCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

// Triangulates the points; see above for the forms and the guarantees.
std::vector<std::size_t> Triangulate(std::vector<double> const& coords);

}  // namespace Omber::Math::Delaunay
